#include "runtime/host/profiler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/program_main.h"
#include "runtime/platform/module_path.h"
#include "tests/host/spinning_code.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/le_image_builder.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/temporary_working_folder.h"

namespace {

using namespace std::chrono_literals;

std::uintptr_t load_address() { return reinterpret_cast<std::uintptr_t>(executable_base()); }

std::size_t thread_count() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// The samples of a table: all of them, and those in the spinning code.
struct SampleCounts {
  std::uint64_t all = 0;
  std::uint64_t spinning = 0;
};

SampleCounts count_samples(const ProfileTable& table) {
  SampleCounts counts;
  for (std::uint32_t slot = 0; slot < ProfileTable::kSlots; ++slot) {
    const std::uint32_t count = table.count_in(slot);
    counts.all += count;
    if (count != 0 && in_spinning_code(load_address() + table.offset_in(slot)))
      counts.spinning += count;
  }
  return counts;
}

// Runs `work` on a thread of its own and samples that thread in rounds of
// about 100 ms until `wanted` samples are in (a busy machine may take a few
// rounds) or ten seconds have passed; then sets the flag that the work
// watches and waits for it to end.
SampleCounts sample_work(const std::function<void(const std::atomic<bool>& stop)>& work,
                         std::uint64_t wanted) {
  std::promise<SampledThread> started;
  std::future<SampledThread> target = started.get_future();
  std::atomic<bool> stop_work{false};
  std::thread worker([&] {
    started.set_value(SampledThread::current());
    work(stop_work);
  });
  // Far too short a run for the file to be written.
  ProfileSampler sampler(target.get(), load_address(), ::testing::TempDir() + "prof.txt");
  SampleCounts counts;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (counts.all < wanted && std::chrono::steady_clock::now() < give_up) {
    std::atomic<bool> stop_sampling{false};
    std::thread sampling([&] { sampler.run(stop_sampling); });
    std::this_thread::sleep_for(100ms);
    stop_sampling = true;
    sampling.join();
    counts = count_samples(sampler.table());
  }
  stop_work = true;
  worker.join();
  return counts;
}

class Profiler : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    ASSERT_TRUE(install_sampling_signal());
  }
};

TEST_F(Profiler, MostSamplesOfAThreadSpinningInAFunctionLieInThatFunction) {
  const SampleCounts counts =
      sample_work([](const std::atomic<bool>& stop) { spin_until(stop); }, 50);
  EXPECT_GE(counts.all, 50u);
  EXPECT_GT(2 * counts.spinning, counts.all);
}

TEST_F(Profiler, TheSampledThreadsReadsAndSleepsAreNotCutShort) {
  std::array<int, 2> pipe_ends{};
  ASSERT_EQ(pipe(pipe_ends.data()), 0);
  const std::string message = "sampled";
  std::atomic<bool> reading{true};
  std::thread writer([&] {
    while (reading) {
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(write(pipe_ends[1], message.data(), message.size()),
                static_cast<ssize_t>(message.size()));
    }
  });
  int reads = 0;
  int short_reads = 0;
  int short_sleeps = 0;
  const SampleCounts counts = sample_work(
      [&](const std::atomic<bool>& stop) {
        while (!stop) {
          char buffer[8] = {};
          ++reads;
          if (read(pipe_ends[0], buffer, message.size()) != static_cast<ssize_t>(message.size()))
            ++short_reads;
          const auto before = std::chrono::steady_clock::now();
          std::this_thread::sleep_for(20ms);
          if (std::chrono::steady_clock::now() - before < 20ms) ++short_sleeps;
        }
        reading = false;
      },
      50);
  writer.join();
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_GE(counts.all, 50u) << "the thread was sampled while it waited";
  EXPECT_GT(reads, 0);
  EXPECT_EQ(short_reads, 0);
  EXPECT_EQ(short_sleeps, 0);
}

TEST_F(Profiler, WithoutMxProfNoThreadStartsAndNothingIsWritten) {
  unset_env("MX_PROF");
  const TemporaryWorkingFolder work("merix_prof_off");
  const std::size_t threads_before = thread_count();
  rt_start_profiler();
  EXPECT_EQ(thread_count(), threads_before);
  EXPECT_EQ(log_count("prof:"), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

void do_nothing() {}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The samples of a written profile, whose lines are an offset from the load
// address in hex and a count above 0; and the lines that are not.
struct WrittenSamples {
  SampleCounts counts;
  std::vector<std::string> malformed;
};

WrittenSamples count_written_samples(const std::string& profile) {
  std::istringstream lines(profile);
  std::string line;
  WrittenSamples written;
  while (std::getline(lines, line)) {
    unsigned offset = 0;
    unsigned count = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%x %u%n", &offset, &count, &used) != 2 ||
        static_cast<std::size_t>(used) != line.size() || count == 0) {
      written.malformed.push_back(line);
      continue;
    }
    written.counts.all += count;
    if (in_spinning_code(load_address() + offset)) written.counts.spinning += count;
  }
  return written;
}

// The game's main function of the profiled run: it spins until the profiler has written a profile that
// caught it spinning (a busy machine may take several two-second rounds), or
// for at most 30 seconds.
std::uint32_t spin_until_profile_written() {
  std::atomic<bool> written{false};
  std::thread watcher([&] {
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (count_written_samples(read_text("prof.txt")).counts.spinning == 0 &&
           std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(10ms);
    written = true;
  });
  spin_until(written);
  watcher.join();
  return 7;
}

TEST_F(Profiler, MerixWithMxProfSamplesTheGameThreadIntoProfTxt) {
  const TemporaryWorkingFolder work("merix_prof_run");
  const TemporaryFolder root("merix_prof_root");
  std::filesystem::create_directories(root / "hd");
  build_le_image(minimal_game_executable()).write((root / "hd/MERIX.OVL").string());
  GameFunctionFakes fakes;
  for (const GameFn initialiser : {GameFn::init_screen_root, GameFn::beam_effect_static_init,
                                   GameFn::world_static_init, GameFn::travel_record_startup})
    fakes.install(initialiser, &game_function<&do_nothing>);
  fakes.install(GameFn::game_main, &game_function<&spin_until_profile_written>);
  const std::string root_text = root.path().string();
  const char* argv[] = {"merix", "--root", root_text.c_str(), nullptr};
  // The whole start-up runs, the window included: hidden, on the X display.
  // The child ends without the exit-time leak check, which would count what
  // the desktop libraries keep after SDL has quit.
  const auto run = [&argv] {
    setenv("MX_HIDDEN", "1", 1);
    setenv("MX_PROF", "1", 1);
    unsetenv("SDL_VIDEODRIVER");
    std::_Exit(rt_main(3, const_cast<char**>(argv)));
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(7), "");

  const std::string log = read_text(executable_folder() + "/merix.log");
  EXPECT_NE(log.find("prof: sampling the game thread\n"), std::string::npos);
  const WrittenSamples written = count_written_samples(read_text(work.path() / "prof.txt"));
  EXPECT_EQ(written.malformed, std::vector<std::string>{});
  EXPECT_GT(written.counts.spinning, 0u) << "of " << written.counts.all << " samples";
}

}  // namespace

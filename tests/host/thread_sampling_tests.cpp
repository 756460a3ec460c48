/*
 * Samples where another thread is executing and checks the answer against code whose address range
 * is known. A helper thread either spins at once or first blocks its signals, which lets a test
 * decide when a sampling request gets through. Test and helper talk through one atomic request
 * that the helper resets to none when it has finished, so results are read only after that reset.
 */
#include "runtime/platform/thread_sampling.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "tests/host/spinning_code.h"

namespace {

using namespace std::chrono_literals;

enum class Signals { taken, held_back };

// A thread spinning in the known code; one that holds every signal back waits
// first until it is told to count the signals waiting for it or to take them.
class SpinningThread {
 public:
  explicit SpinningThread(Signals signals = Signals::taken) {
    std::promise<SampledThread> started;
    std::future<SampledThread> id = started.get_future();
    thread_ = std::thread([this, signals, &started] {
      sigset_t all;
      sigfillset(&all);
      // Blocked before the id is handed out, so no sampling signal can arrive ahead of the mask.
      if (signals == Signals::held_back) pthread_sigmask(SIG_BLOCK, &all, nullptr);
      started.set_value(SampledThread::current());
      if (signals == Signals::held_back) serve_requests(all);
      spin_until(stop_);
    });
    // Waiting for the id also keeps the promise, which the thread holds by reference, alive until
    // it has been set.
    id_.emplace(id.get());
  }
  ~SpinningThread() { stop(); }

  SampledThread id() const { return *id_; }

  // Takes the waiting signals away and tells how many there were.
  int count_waiting_signals() {
    ask(Request::count);
    return waiting_signals_;
  }
  void take_signals() { ask(Request::take); }

  // A thread that holds signals back looks at stop_ only after it was told to take them, so call
  // take_signals() first or the join never returns.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  enum class Request { none, count, take };

  void ask(Request request) {
    request_ = request;
    while (request_.load() != Request::none) std::this_thread::sleep_for(1ms);
  }

  void serve_requests(const sigset_t& all) {
    for (;;) {
      const Request request = request_.load();
      if (request == Request::count) {
        const timespec no_wait{};
        // With a zero timeout sigtimedwait fails at once when nothing is pending, which ends the
        // count; each signal counted is also consumed.
        int count = 0;
        while (sigtimedwait(&all, nullptr, &no_wait) > 0) ++count;
        waiting_signals_ = count;
      } else if (request == Request::take) {
        // Unblocking comes before the reset, so a pending signal has been delivered by the time
        // ask() returns.
        pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
        request_ = Request::none;
        return;
      } else {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      request_ = Request::none;
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<Request> request_{Request::none};
  std::atomic<int> waiting_signals_{0};
  std::optional<SampledThread> id_;
  std::thread thread_;
};

class ThreadSampling : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(install_sampling_signal()); }
};

TEST_F(ThreadSampling, AnswersWithTheInstructionTheThreadRuns) {
  SpinningThread spinning;
  ThreadSampler sampler(spinning.id());
  int answered = 0;
  int in_spinning_code_count = 0;
  for (int i = 0; i < 20; ++i) {
    const std::optional<std::uintptr_t> where = sampler.sample(100ms);
    if (!where) continue;
    ++answered;
    if (in_spinning_code(*where)) ++in_spinning_code_count;
  }
  EXPECT_GE(answered, 15);
  // More than half of the answers must lie in the section: with 20 answers, at least 11.
  EXPECT_GT(2 * in_spinning_code_count, answered);
  EXPECT_TRUE(install_sampling_signal()) << "installing again keeps it";
}

TEST_F(ThreadSampling, AThreadThatHoldsTheSignalBackIsAskedOnlyOnce) {
  SpinningThread spinning(Signals::held_back);
  {
    ThreadSampler sampler(spinning.id());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(sampler.sample(2ms));
    // Five requests timed out but one signal is pending, so the sampler sends no second one while
    // the first is unanswered.
    EXPECT_EQ(spinning.count_waiting_signals(), 1);
  }
  // Lets the thread go on to the spin loop, where the destructor can stop it.
  spinning.take_signals();
}

TEST_F(ThreadSampling, AnAnswerThatCameLateIsTakenAtTheNextRequest) {
  SpinningThread spinning(Signals::held_back);
  ThreadSampler sampler(spinning.id());
  EXPECT_FALSE(sampler.sample(2ms));
  spinning.take_signals();
  EXPECT_TRUE(sampler.sample(5s));
  EXPECT_TRUE(sampler.sample(5s)) << "then a new request is sent and answered";
}

TEST_F(ThreadSampling, AThreadThatIsGoneGivesNoAnswer) {
  SpinningThread spinning;
  const SampledThread gone = spinning.id();
  spinning.stop();
  ThreadSampler sampler(gone);
  EXPECT_FALSE(sampler.sample(5ms));
}

}  // namespace

// The video driver file: a synthetic image in the game root's `hd` folder
// loaded through the real library, the run-time library and the runtime's
// DOS, DPMI and video BIOS; every failure with its message and status; the
// listing and its wait; the mode-list filter; the release.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/heap.h"
#include "game/crt/stream_records.h"
#include "game/video/video_driver_file.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/video/driver_image_builder.h"
#include "tests/support/fake_host_clock.h"

namespace {

constexpr std::uint32_t kName = 0x4F091A;
constexpr std::uint32_t kBiosTicks = 0x46C;
// A registry slot lent to a timer handler that moves the BIOS clock on.
constexpr GameFn kTimerSlot = GameFn::menu_resume_button;

// Each tick asks for another poll, so the clock keeps moving while the load waits on it.
void bios_timer_tick_handler() {
  wr32(kBiosTicks, rd32(kBiosTicks) + 1);
  request_poll();
}

class VideoDriverFile : public CrtTest {
 protected:
  // The texts and words go in after the base set-up, and include the quiet marker. A test that
  // wants the listing changes the marker afterwards.
  void SetUp() override {
    CrtTest::SetUp();
    for (const DataImageText& text : driver_file_texts()) poke_text(text.address, text.text);
    for (const DataImageWord& word : driver_file_words()) wr32(word.address, word.value);
  }

  // The image is kept in image_ so that a test can compare the DOS copy with exactly the bytes
  // that were written to the file.
  void write_driver(const DriverImagePlan& plan) {
    image_ = driver_image(plan);
    make_file(std::string("hd/") + kTestDriverFileName,
              std::string(image_.begin(), image_.end()));
  }

  // The load's result, or the exit status when the load ended the program
  // (then -1 - status).
  static std::int64_t load(std::uint32_t skip_check = 1) {
    // The exit exception leaves the guest call half done, without popping its frames. Putting esp
    // back keeps the guest stack from sinking with each failed load in a test.
    const std::uint32_t esp = g_cpu.esp;
    try {
      return game_call<GameFn::video_config_load>(kName, skip_check);
    } catch (const GuestProgramExit& end) {
      g_cpu.esp = esp;
      crt_open_standard_streams();  // the library's exit closed them
      // The mapping keeps an exit apart from the results 0 and 1: status 0 becomes -1 and status 1
      // becomes -2.
      return -1 - std::int64_t{end.code};
    }
  }
  static constexpr std::int64_t kExit1 = -2;

  // The DOS copy of the image.
  std::vector<std::uint8_t> dos_copy() const {
    return peek_bytes(std::uint32_t{rd16(kLoadedImageSegment)} * 16, image_.size());
  }

  std::vector<std::uint8_t> image_;
  GameCallRecorder recorder_;
};

// There is no bounds check here, so `at + 1` must lie inside the vector.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

TEST_F(VideoDriverFile, LoadsIntoDosMemoryPatchedAndPointsIntTenAtItsHandler) {
  write_driver({});
  // The vector is saved before the load, because the load replaces it and the release has to bring
  // back this value.
  const std::uint32_t previous = g_real_mode_vectors[0x10];
  EXPECT_EQ(load(), 1);

  // The image's block is the last DOS memory taken.
  const std::uint16_t segment = rd16(kLoadedImageSegment);
  const std::uint32_t block = std::uint32_t{segment} * 16;
  // The size is rounded up to whole paragraphs of 16 bytes; the default 2400 is already 150 of
  // them. The equality also shows that no DOS memory was taken after the image's block.
  EXPECT_EQ(g_dos_memory_pointer, block + ((image_.size() + 15) & ~std::size_t{15}));
  EXPECT_EQ(rd32(kLoadedImageOffset), 0u);
  EXPECT_EQ(rd32(kLoadedImageRealOffset), 0u);
  EXPECT_EQ(rt_selector_base(rd16(kLoadedImageSelector)), block);
  EXPECT_EQ(rd32(kPreviousVideoVector), previous);

  std::vector<std::uint8_t> expected = image_;
  // The old vector is stored at 400 to 403, low byte first, directly before the mode list at 404.
  for (int i = 0; i < 4; ++i) expected[400 + i] = static_cast<std::uint8_t>(previous >> 8 * i);
  // 0x01C0 is 448, and 448 / 64 gives 7, the value the load derives from the word at 374.
  put16(expected, 354, 0x01C0 >> 6);
  // The load writes its segment into 22 words of the image. The one at 2248 ends at byte 2250,
  // which is the smallest file size the load accepts.
  for (const std::size_t at : {396, 344, 352, 2248}) put16(expected, at, segment);
  // The stride is 4 but only two bytes change at each step, so the words in between must stay as
  // they were in the file.
  for (std::size_t i = 0; i < 13; ++i) put16(expected, 2148 + 4 * i, segment);
  for (std::size_t i = 0; i < 5; ++i) put16(expected, 2228 + 4 * i, segment);
  // The plan's 0x0010 keeps its bit and gains bit 0.
  put16(expected, 346, 0x0011);  // the runtime's DAC takes 6 bits
  EXPECT_EQ(dos_copy(), expected)
      << "the flags and the filtered list reach only the heap copy";

  // The high half is the image's segment, the low half the handler offset from the plan.
  EXPECT_EQ(g_real_mode_vectors[0x10], std::uint32_t{segment} << 16 | 0x0040);
  EXPECT_EQ(log_count("Video library"), 0u) << "the marker keeps the listing quiet";

  const unsigned dos_frees = g_memory_free_counts.dos;
  game_call<GameFn::video_config_release>();
  EXPECT_EQ(g_real_mode_vectors[0x10], previous);
  // Releasing restores the interrupt vector only; the image stays in DOS memory with its contents
  // intact.
  EXPECT_EQ(g_memory_free_counts.dos, dos_frees) << "the DOS block stays";
  EXPECT_EQ(dos_copy(), expected);
}

TEST_F(VideoDriverFile, TheFlagsAndTheFilterWorkOnTheHeapCopyAfterTheDosCopy) {
  write_driver({});
  std::vector<std::uint16_t> flags;
  std::uint32_t filtered = 0;
  // The flags are read inside the fake, at the moment the filter is called, which proves that they
  // are set before it runs.
  recorder_.fake(GameFn::filter_mode_list, 1, [&](const RecordedCall& call) {
    filtered = call.arguments[0];
    for (const std::uint32_t at : {291u, 293u, 295u}) flags.push_back(rd16(filtered + at));
    return 0u;
  });
  // This fake stands in for the copy to DOS memory. A flag word still 0 here shows that the copy
  // comes before the flags are set.
  recorder_.fake(GameFn::far_copy_to, 4, [](const RecordedCall& call) {
    EXPECT_EQ(rd16(call.arguments[2] + 291), 0u);
    return 0u;
  });
  EXPECT_EQ(load(), 1);
  EXPECT_EQ(flags, (std::vector<std::uint16_t>{1, 1, 1}));
  const RecordedCall copy = recorder_.calls_of(GameFn::far_copy_to).back();
  // Both calls must get the same address: the copy reads from the heap block that the filter later
  // works on.
  EXPECT_EQ(copy.arguments[2], filtered);
  EXPECT_EQ(copy.arguments[3], image_.size());
}

TEST_F(VideoDriverFile, EveryHardFailurePrintsItsTextAndExitsWithStatus1) {
  struct Case {
    const char* what;
    DriverImagePlan plan;
    const char* printed;
  };
  DriverImagePlan bad_signature;
  // Only the last of the 18 characters differs, so a comparison that stops early would accept it.
  bad_signature.signature = "TEST VIDEO DRIVER?";
  DriverImagePlan short_file;
  // One byte less than the smallest accepted size of 2250.
  short_file.size = 2249;
  DriverImagePlan unterminated;
  unterminated.terminated = false;
  unterminated.size = 2250;
  // (2250 - 404) / 2 = 923 modes fill the file to its last byte, leaving no FFFFh to find.
  unterminated.modes.assign((2250 - 404) / 2, 0x101);
  // The only end lies under the first segment word that the load patches.
  DriverImagePlan end_under_segment;
  // (2148 - 404) / 2 = 872 modes take up 404 to 2147, which puts the FFFFh at 2148.
  end_under_segment.modes.assign((2148 - 404) / 2, 0x101);
  DriverImagePlan older_major;
  // 1.9 against the library's 2.1: the higher minor must not make up for the lower major.
  older_major.major = '1';
  older_major.minor = '9';
  DriverImagePlan older_minor;
  older_minor.minor = '0';
  DriverImagePlan refused;
  refused.mode = 0xFFFF;
  const Case cases[] = {
      {"signature", bad_signature, "VD.VID is no video driver\r\n"},
      {"short", short_file, "VD.VID is no video driver\r\n"},
      {"unterminated", unterminated, "VD.VID is no video driver\r\n"},
      {"end under a segment word", end_under_segment, "VD.VID is no video driver\r\n"},
      {"older major", older_major, "Video driver too old\r\n"},
      {"older minor", older_minor, "Video driver too old\r\n"},
      {"refused mode", refused, "Video driver refused\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_driver(c.plan);
    // Several cases print the same text into one growing log, so the check is for one more
    // occurrence, not for one in total.
    const std::size_t before = log_count(c.printed);
    EXPECT_EQ(load(), kExit1);
    EXPECT_EQ(log_count(c.printed), before + 1);
  }
}

TEST_F(VideoDriverFile, NoHeapNoDosMemoryAndAMissingVesaBiosEndTheProgram) {
  write_driver({});
  {
    // A recorder of its own limits the malloc fake to this block, so the loads further down get
    // their memory again.
    GameCallRecorder recorder;
    // The streams take their records and buffers from the same heap: those
    // are served, the image's block (the first request of the file's size
    // or more) refused.
    const auto file_bytes = static_cast<std::uint32_t>(DriverImagePlan{}.size);
    bool refused = false;
    recorder.fake(GameFn::malloc, 1, [file_bytes, &refused](const RecordedCall& call) {
      const std::uint32_t size = call.arguments[0];
      // The fake serves requests through crt_malloc directly; calling the faked function again
      // would come back here.
      if (refused || size < file_bytes) return crt_malloc(size);
      refused = true;
      return 0u;
    });
    EXPECT_EQ(load(), kExit1);
    EXPECT_EQ(log_count("No memory for the video driver\r\n"), 1u);
  }
  {
    const std::uint32_t dos = g_dos_memory_pointer;
    // With the pointer at the end there is no room left for the image. It is put back below,
    // because the next load needs DOS memory.
    g_dos_memory_pointer = kDosMemoryEnd;
    EXPECT_EQ(load(), kExit1);
    EXPECT_EQ(log_count("No DOS memory for the driver\r\n"), 1u);
    g_dos_memory_pointer = dos;
  }
  DriverImagePlan needs_vesa;
  needs_vesa.needs_vesa = 1;
  write_driver(needs_vesa);
  EXPECT_EQ(load(), 1) << "the runtime's BIOS is there";
  // The same file loaded a moment ago. Only the missing BIOS version makes it fail now, and the
  // nine lines of explanation must follow.
  recorder_.fake(GameFn::vesa_version, 0, [](const RecordedCall&) { return 0u; });
  EXPECT_EQ(load(), kExit1);
  const std::string log = log_text();
  std::size_t at = 0;
  for (int line = 1; line <= 9; ++line) {
    // The search goes on from the previous hit, so the lines have to appear in ascending order.
    at = log.find("needs " + std::to_string(line) + "\r\n", at);
    ASSERT_NE(at, std::string::npos) << line;
  }
}

TEST_F(VideoDriverFile, QuietFailuresAnswerZero) {
  // No file.
  EXPECT_EQ(load(), 0);

  // A VESA BIOS of 2.0 or newer, asked only without skip_check.
  write_driver({});
  {
    GameCallRecorder recorder;
    recorder.fake(GameFn::vesa_version, 0, [](const RecordedCall&) { return 0x200u; });
    // The fake records attempts to open the file. An empty list shows that the version check ends
    // the load before the file is touched.
    recorder.fake(GameFn::fopen, 2);
    EXPECT_EQ(load(0), 0);
    EXPECT_TRUE(recorder.calls_of(GameFn::fopen).empty());
  }

  // Mode 28; skip_check 1 never asks for the version.
  DriverImagePlan not_loaded;
  not_loaded.mode = 28;
  write_driver(not_loaded);
  recorder_.fake(GameFn::vesa_version, 0);
  EXPECT_EQ(load(1), 0);
  EXPECT_TRUE(recorder_.calls_of(GameFn::vesa_version).empty());
  // The vector is still F000:FF53, so none of these failures installed a handler.
  EXPECT_EQ(g_real_mode_vectors[0x10], 0xF000FF53u);
}

TEST_F(VideoDriverFile, ANameThatDoesNotFitItsBufferIsNotOpened) {
  write_driver({});
  poke_text(0x600000, std::string(143, 'N'));  // with ".VID" and its NUL: 148
  EXPECT_EQ(game_call<GameFn::video_config_load>(0x600000u, 1u), 0u);
  // One character less makes 142 + 4 + 1 = 147 bytes with the extension and the NUL.
  poke_text(0x600000, std::string(142, 'N'));
  EXPECT_EQ(game_call<GameFn::video_config_load>(0x600000u, 1u), 0u) << "fits, but no such file";
}

TEST_F(VideoDriverFile, AResidentDriverAtLeastAsNewKeepsTheFileUnloaded) {
  struct Case {
    std::uint8_t major, minor;
    std::int64_t loaded;
  };
  // The image is version 2.1.
  for (const Case c : {Case{'2', '1', 0}, Case{'3', '0', 0}, Case{'2', '2', 0},
                       Case{'2', '0', 1}, Case{'1', '9', 1}}) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.major)) + "." +
                 std::string(1, static_cast<char>(c.minor)));
    write_driver({});
    // The query is faked to return this address, and the version characters lie at 225 and 226 of
    // the record. They are characters like those in the image, not numbers.
    wr8(0x611610 + 225, c.major);
    wr8(0x611610 + 226, c.minor);
    GameCallRecorder recorder;
    recorder.fake(GameFn::vesa_driver_query, 0, [](const RecordedCall&) { return 0x611610u; });
    EXPECT_EQ(load(), c.loaded);
  }
}

// 2250 bytes end right after the last segment word at 2248. The default list ends with its FFFFh
// at 418, well inside.
TEST_F(VideoDriverFile, AnImageOfTheSmallestSizeWithItsListEndInsideLoads) {
  DriverImagePlan exact;
  exact.size = 2250;
  write_driver(exact);
  EXPECT_EQ(load(), 1);
}

TEST_F(VideoDriverFile, TheListingShowsSixLinesAndHoldsForMoreThan34BiosTicks) {
  write_driver({});
  // Replacing the builder's 0x4321 with another value turns the listing on.
  wr32(kQuietMarker, 0x4320);
  OnePeriodPerLook clock;
  set_host_clock(&clock);
  // Lending the slot gives the host function a guest address, which the timer vector below needs.
  // The interrupt return frame matches the way the handler is entered.
  const ScopedGameFunction handler(kTimerSlot,
                                   &game_function<&bios_timer_tick_handler, ReturnFrame::interrupt>);
  rt_set_pm_vector(kTimerVector, guest_address_of(kTimerSlot));
  rt_poll_timer_and_input();  // the first poll only sets the time of the first period
  wr32(kBiosTicks, 1000);
  request_poll();
  std::size_t waiting_polls = 0;
  watch_waiting_polls([&waiting_polls] { ++waiting_polls; });
  EXPECT_EQ(load(), 1);
  // Both hooks are removed before the test ends, since they refer to local variables.
  watch_waiting_polls(nullptr);
  set_host_clock(nullptr);
  // The count starts at 1000, and more than 34 ticks must pass, so 1035 is the lowest value
  // allowed.
  EXPECT_GE(rd32(kBiosTicks), 1035u);
  // The hold waits by the waiting poll, a tick a pass here: it does not keep
  // a core busy.
  EXPECT_GE(waiting_polls, 35u);
  const std::string log = log_text();
  std::size_t at = 0;
  // Each search starts at the line found before, which checks the order too. The version line
  // joins the characters 2 and 1 with the number 7, and the last two lines show the plan's texts.
  for (const char* line : {"Video library\r\n", "Version 2.1/7\r\n", "Test library\r\n", "-\r\n",
                           "Driver Synthetic driver\r\n", "About for the tests\r\n"}) {
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line;
  }
}

TEST_F(VideoDriverFile, FilterRemovesEveryUnusableModeWithoutSkippingNeighbours) {
  struct Case {
    std::vector<std::uint16_t> list, filtered;
  };
  // The lists place kept modes next to removed ones, such as 0x10C before 0x10D and 0x110 after
  // 0x10F. Runs of removed modes catch a filter that steps on after closing a gap and so misses
  // the mode that moved in.
  const Case cases[] = {
      {{0x10D, 0x10E, 0x10F}, {}},
      {{0x10C, 0x10D, 0x10F, 0x110, 0x12C, 0x12D, 0x141, 0x142},
       {0x10C, 0x110, 0x12C, 0x142}},
      {{0x152, 0x153, 0x158, 0x159, 0x155}, {0x152, 0x159}},
      {{}, {}},
  };
  constexpr std::uint32_t kImage = 0x600000;
  for (const Case& c : cases) {
    guest_zero_range(kImage, 0x1000);
    std::uint32_t at = kImage + 404;
    for (const std::uint16_t mode : c.list) {
      wr16(at, mode);
      at += 2;
    }
    wr16(at, 0xFFFF);
    wr16(at + 2, 0x1234);  // past the list
    game_call<GameFn::filter_mode_list>(kImage);
    std::vector<std::uint16_t> words;
    // `at` is on the old end marker, so the loop also reads the word behind it, which must still
    // be 0x1234.
    for (std::uint32_t w = kImage + 404; w <= at + 2; w += 2) words.push_back(rd16(w));
    std::vector<std::uint16_t> expected = c.filtered;
    // Places freed at the end are filled with FFFFh. Three modes that all go leave four such
    // words, counting the old end marker.
    expected.resize(c.list.size() + 1, 0xFFFF);
    expected.push_back(0x1234);
    EXPECT_EQ(words, expected);
  }
}

TEST_F(VideoDriverFile, FilterEndsAtTheListsRoomWithoutAnEnd) {
  constexpr std::uint32_t kImage = 0x600000;
  // The loop fills all 872 words from 404 up to 2148 with a mode that the filter removes, and
  // leaves no end marker among them.
  for (std::uint32_t at = kImage + 404; at < kImage + 2148; at += 2) wr16(at, 0x10D);
  wr16(kImage + 2148, 0x1234);
  // A removable mode and an FFFFh lie beyond the room. A filter that looked for the end there
  // would change these words.
  wr16(kImage + 2150, 0x10D);
  wr16(kImage + 2152, 0xFFFF);
  game_call<GameFn::filter_mode_list>(kImage);
  EXPECT_EQ(rd16(kImage + 404), 0xFFFF);
  EXPECT_EQ(rd16(kImage + 2146), 0xFFFF);
  EXPECT_EQ(rd16(kImage + 2148), 0x1234);
  EXPECT_EQ(rd16(kImage + 2150), 0x10D);
}

TEST_F(VideoDriverFile, StreamLengthKeepsThePosition) {
  make_file("hd/TEN.BIN", "0123456789");
  const std::uint32_t stream = game_call<GameFn::fopen>(guest_text("TEN.BIN"), guest_text("rb"));
  ASSERT_NE(stream, 0u);
  // Position 3 is neither the start nor the end, so a length call that seeks and does not return
  // would be noticed.
  game_call<GameFn::fseek>(stream, 3u, 0u);
  EXPECT_EQ(game_call<GameFn::stream_length>(stream), 10u);
  EXPECT_EQ(game_call<GameFn::ftell>(stream), 3u);
  game_call<GameFn::fclose>(stream);
}

TEST_F(VideoDriverFile, TheLibraryConstantsComeFromTheDataImage) {
  // The first three answers are addresses of texts; the last one is the number itself.
  EXPECT_EQ(game_call<GameFn::video_lib_info>(), 0x568B08u);
  EXPECT_EQ(game_call<GameFn::video_lib_version_major>(), 0x568B00u);
  EXPECT_EQ(game_call<GameFn::video_lib_version_minor>(), 0x568B04u);
  EXPECT_EQ(game_call<GameFn::video_lib_version_extra>(), 7u);
}

}  // namespace

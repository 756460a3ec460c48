// The confirmation box over the space view, driven by scripted mouse and key
// polls over the real frame: its answers, the area under it put back, its
// pictures released, the quit, and the host resting while nothing happens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/screen/frame_globals.h"
#include "game/shell/fatal_end.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/confirm_box.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/space/panel_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

// Checked as an address: the quit hands the game's pointer on, so the test compares the pointer
// and not the text behind it.
constexpr std::uint32_t kQuitMessage = 0x4FD3F2;
// The exact size is what singles this allocation out, both when a test makes it fail and when it
// tells which step failed.
constexpr std::uint32_t kSaveBlockBytes = 120964;
constexpr std::uint32_t kBoxPictures = 5;
constexpr std::uint32_t kEsc = 27;

// One poll of the loop: a click at (x, y), or none; a key, or none.
struct Poll {
  // The defaults make `{}` a poll in which nothing happens, which the scripts use for idle passes.
  bool click = false;
  std::int32_t x = 0, y = 0;
  std::uint32_t key = 0;
};
Poll click_at(std::int32_t x, std::int32_t y) { return {true, x, y, 0}; }
Poll key(std::uint32_t character) { return {false, 0, 0, character}; }

// Each test scripts the player's input as a queue of polls, runs the real box through open() and
// then reads the recorded calls and the frame. The mouse fake moves the script forward and the key
// fake only reports what the mouse fake left behind, so a pass has to read the mouse before the
// keyboard.
class ConfirmBoxTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    AiInterpreterState::player_handed_over.set(1);
    // centred_draws() turns a picture's address back into its number by its place in this list, so
    // the order here is the numbering used in the expected draws.
    for (std::uint32_t n = 0; n < kBoxPictures; ++n) pictures_.push_back(solid_bitmap(4, 4, 'P'));
    fake_neighbour(GameFn::load_bundle, [](const RecordedCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::indexed_resource_count, kBoxPictures);
    fake_neighbour(GameFn::get_bundle_item,
                   [this](const RecordedCall& call) { return pictures_.at(call.arguments[1]); });
    for (const GameFn faked :
         {GameFn::free_bundle, GameFn::draw_picture_clipped, GameFn::set_blit_key_colour,
          GameFn::N_hr_flush, GameFn::mouse_wait_released, GameFn::wait_ticks,
          GameFn::sound_service_queues})
      fake_neighbour(faked);
    // One mouse read uses up one poll and parks its key in pending_key_ for the key read that
    // follows.
    fake_neighbour(GameFn::mouse_input_read, [this](const RecordedCall& call) {
      const MouseInput mouse(call.arguments[0]);
      // A box that fails to close would loop for ever, so the overrun is recorded as a failure and
      // an Esc is supplied to let it end.
      if (polls_.empty()) {
        ADD_FAILURE() << "the box polled past the script";
        polls_.push_back(key(kEsc));
      }
      const Poll poll = polls_.front();
      polls_.pop_front();
      mouse.active().set(poll.click ? 1 : 0);
      mouse.x().set(poll.x);
      mouse.y().set(poll.y);
      pending_key_ = poll.key;
      return 0u;
    });
    // Keys typed before the box opened come out first, then the current poll's key, once; zeroing
    // it keeps one key press from being seen twice.
    fake_neighbour(GameFn::key_poll_record, [this](const RecordedCall&) {
      std::uint32_t character = 0;
      if (!typed_before_.empty()) {
        character = typed_before_.front();
        typed_before_.pop_front();
      } else {
        character = pending_key_;
        pending_key_ = 0;
      }
      kKeyEvent.character().set(character);
      return kKeyEvent.address();
    });
    // The row term keeps rows apart: 640 * 7 is 4480, or 128 in a byte, so without i / 640 every
    // second row would be identical and a restore shifted by two rows would pass unnoticed.
    for (std::uint32_t i = 0; i < kFrameBytes; ++i)
      wr8(VideoFixture::kFrame + i, static_cast<std::uint8_t>(i * 7 + i / 640));
    before_ = peek_bytes(VideoFixture::kFrame, kFrameBytes);
    // Last, so that calls made while setting up do not count in a test.
    clear_neighbour_calls();
  }

  // Runs the box over the polls; true when it came back (with 0), false when
  // it ended the game.
  bool open(std::vector<Poll> polls) {
    polls_.assign(polls.begin(), polls.end());
    g_service_fakes = {};
    // The exit is a C++ exception that leaves the guest code midway, so its pushes are never
    // popped; restoring esp lets the next case start from the same stack.
    const std::uint32_t esp = g_cpu.esp;
    try {
      // Only the low byte of the result is compared; the upper bits are masked off.
      EXPECT_EQ(game_call<GameFn::space_confirm_box>() & 0xFFu, 0u);
      return true;
    } catch (const GuestProgramExit&) {
      g_cpu.esp = esp;
      return false;
    }
  }

  // The pictures the box drew centred, as (x, y, picture number).
  std::vector<std::vector<std::uint32_t>> centred_draws() const {
    std::vector<std::vector<std::uint32_t>> draws;
    for (const NeighbourCall& call : calls_of(GameFn::draw_picture_clipped)) {
      // A picture that is not in the list gets number 5, the list's size, which matches no
      // expected draw. The coordinates are compared as 16-bit values.
      std::uint32_t n = 0;
      while (n < pictures_.size() && pictures_[n] != call.arguments[2]) ++n;
      draws.push_back({call.arguments[0] & 0xFFFF, call.arguments[1] & 0xFFFF, n});
    }
    return draws;
  }

  std::vector<std::uint32_t> key_colours() const {
    std::vector<std::uint32_t> colours;
    for (const NeighbourCall& call : calls_of(GameFn::set_blit_key_colour))
      colours.push_back(call.arguments[0]);
    return colours;
  }

  // The counts start from the last reset_shell_heap_fakes(), so a test that opens the box several
  // times has to reset before each opening. The colour list checks order as well as values: 0
  // first, 13 last, and no other call.
  void expect_closed_as_before() const {
    EXPECT_EQ(peek_bytes(VideoFixture::kFrame, kFrameBytes), before_);
    EXPECT_EQ(key_colours(), (std::vector<std::uint32_t>{0, 13}));
    EXPECT_EQ(ConfirmBoxState::bundle.get(), 0u);
    EXPECT_EQ(ConfirmBoxState::pictures.get(), 0u);
    EXPECT_EQ(g_shell_fakes.releases.size(), 2u);  // the bundle record and the picture table
    ASSERT_EQ(g_shell_fakes.frees.size(), 1u);     // the save block
    EXPECT_TRUE(g_service_fakes.fatals.empty());
    EXPECT_EQ(rd8(kQuittingFlag), 0);
  }

  std::vector<std::uint32_t> pictures_;
  std::deque<Poll> polls_;
  // Filled by a test before open(), which leaves it alone; only the key fake takes from it.
  std::deque<std::uint32_t> typed_before_;
  std::uint32_t pending_key_ = 0;
  Bytes before_;
};

using Draws = std::vector<std::vector<std::uint32_t>>;
// What is drawn before any answer. A pressed button is a further draw at the same place with the
// next picture: 2 over 1 on the left, 4 over 3 on the right.
const Draws kBoxShown = {{320, 200, 0}, {206, 311, 1}, {435, 311, 3}};

// Takes the first list by value, so the shared kBoxShown is not extended.
Draws with(Draws draws, const Draws& more) {
  draws.insert(draws.end(), more.begin(), more.end());
  return draws;
}

// A click outside the box answers like the right button, pressed picture included, while a click
// inside it on neither button leaves the box open until Esc. Each click is followed by one wait,
// also when it answers nothing; Esc alone has none.
TEST_F(ConfirmBoxTest, WaysOfSayingNoCloseTheBoxAsItWasFound) {
  struct NoCase {
    const char* what;
    std::vector<Poll> polls;
    Draws pressed;
    std::size_t holds;
  };
  // The click at x 308 is one pixel past the left button: x 307 still quits in the test below.
  const std::vector<NoCase> cases = {
      {"Esc", {{}, key(kEsc)}, {}, 0},
      {"a click outside the box", {click_at(600, 300)}, {{435, 311, 4}}, 1},
      {"a click above the box", {click_at(320, 55)}, {{435, 311, 4}}, 1},
      {"the right button", {click_at(376, 331)}, {{435, 311, 4}}, 1},
      {"a click on neither button, then Esc", {click_at(320, 150), {}, key(kEsc)}, {}, 1},
      {"a click just off the left button, then Esc", {click_at(308, 300), key(kEsc)}, {}, 1},
  };
  for (const NoCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset_shell_heap_fakes();
    clear_neighbour_calls();
    EXPECT_TRUE(open(c.polls));
    // A leftover poll means an earlier one closed the box, for example the click on neither button
    // before its Esc was read.
    EXPECT_TRUE(polls_.empty()) << "the box closed before its script ended";
    EXPECT_EQ(centred_draws(), with(kBoxShown, c.pressed));
    expect_closed_as_before();
    const auto holds = calls_of(GameFn::wait_ticks);
    ASSERT_EQ(holds.size(), c.holds);
    for (const NeighbourCall& hold : holds) EXPECT_EQ(hold.arguments[0], 145u);
  }
}

TEST_F(ConfirmBoxTest, TheLeftButtonQuitsAfterPuttingTheAreaBack) {
  struct YesCase {
    std::int32_t x, y;
    Draws pressed;
  };
  // x 106 to 109 lies outside the box and on the left button: both show.
  for (const YesCase& c : {YesCase{200, 291, {{206, 311, 2}}}, YesCase{307, 331, {{206, 311, 2}}},
                           YesCase{106, 300, {{435, 311, 4}, {206, 311, 2}}}}) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << ", " << c.y);
    reset_shell_heap_fakes();
    clear_neighbour_calls();
    // The case before leaves the flag at 1, which would let this one pass without the box setting
    // it.
    wr8(kQuittingFlag, 0);
    EXPECT_FALSE(open({click_at(c.x, c.y)}));
    EXPECT_EQ(centred_draws(), with(kBoxShown, c.pressed));
    // The quit does not return to the caller, so the area has to be put back before the game is
    // ended.
    EXPECT_EQ(peek_bytes(VideoFixture::kFrame, kFrameBytes), before_);
    EXPECT_EQ(key_colours(), (std::vector<std::uint32_t>{0, 13}));
    EXPECT_EQ(rd8(kQuittingFlag), 1);
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
    EXPECT_EQ(g_service_fakes.fatals[0].message, kQuitMessage);
  }
}

TEST_F(ConfirmBoxTest, KeysTypedBeforeAndAButtonStillHeldDoNotAnswer) {
  typed_before_ = {kEsc, 'y', kEsc};
  // If the old keys were not discarded, the first Esc would close the box on the first pass and
  // leave two polls in the script.
  EXPECT_TRUE(open({{}, {}, key(kEsc)}));
  EXPECT_TRUE(polls_.empty()) << "a key typed before the box answered it";
  const auto waits = calls_of(GameFn::mouse_wait_released);
  const auto reads = calls_of(GameFn::mouse_input_read);
  ASSERT_EQ(waits.size(), 1u);
  ASSERT_FALSE(reads.empty());
  // Both calls get the same mouse record, so the wait is for the mouse the loop then reads.
  EXPECT_EQ(waits[0].arguments[0], reads[0].arguments[0]);
  const auto calls = neighbour_calls();
  // A function that was not called gives calls.size(), so a missing release wait also fails the
  // comparison with the first read.
  const auto first = [&calls](GameFn function) {
    std::size_t i = 0;
    while (i < calls.size() && calls[i].function != function) ++i;
    return i;
  };
  EXPECT_LT(first(GameFn::mouse_wait_released), first(GameFn::mouse_input_read));
  EXPECT_LT(first(GameFn::N_hr_flush), first(GameFn::mouse_wait_released));
}

// With an empty script any mouse read would already fail the test. The failing size 0 in the flag
// case matches none of the box's known blocks, so there the flag alone keeps it shut.
TEST_F(ConfirmBoxTest, WithoutTheAiFlagOrWithoutMemoryTheBoxDoesNotOpen) {
  struct ClosedCase {
    const char* what;
    std::uint8_t flag;
    std::uint32_t failing_size;
  };
  for (const ClosedCase& c :
       {ClosedCase{"no flag", 0, 0}, ClosedCase{"no save block", 1, kSaveBlockBytes},
        ClosedCase{"no bundle record", 1, 16}}) {
    SCOPED_TRACE(c.what);
    reset_shell_heap_fakes();
    clear_neighbour_calls();
    AiInterpreterState::player_handed_over.set(c.flag);
    g_shell_fakes.alloc_fails_for = [&c](std::uint32_t size) { return size == c.failing_size; };
    EXPECT_TRUE(open({}));
    EXPECT_EQ(peek_bytes(VideoFixture::kFrame, kFrameBytes), before_);
    EXPECT_TRUE(calls_of(GameFn::draw_picture_clipped).empty());
    EXPECT_TRUE(calls_of(GameFn::set_blit_key_colour).empty());
    EXPECT_TRUE(calls_of(GameFn::mouse_input_read).empty());
    EXPECT_EQ(ConfirmBoxState::bundle.get(), 0u);
    // When the save block fails, the bundle record and the picture table are already held and both
    // must be given back; in the other two cases nothing has been obtained yet.
    EXPECT_EQ(g_shell_fakes.releases.size(), c.failing_size == kSaveBlockBytes ? 2u : 0u);
  }
}

// Unlike the two failures above, this one is fatal: the table of 4 * 5 = 20 bytes is refused, and
// the game ends with a message other than the quit's, before the frame is touched.
TEST_F(ConfirmBoxTest, APictureTableThatCannotBeHadEndsTheGame) {
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 4 * kBoxPictures; };
  EXPECT_FALSE(open({}));
  EXPECT_EQ(g_service_fakes.prints.size(), 2u);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, 0x4FD485u);
  EXPECT_EQ(peek_bytes(VideoFixture::kFrame, kFrameBytes), before_);
}

TEST_F(ConfirmBoxTest, PassesWithNothingToDoRestTheHost) {
  constexpr std::size_t kIdlePasses = 40;
  std::vector<Poll> polls(kIdlePasses);
  polls.push_back(key(kEsc));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(open(polls));
  const auto spent = std::chrono::steady_clock::now() - start;
  // 40 idle passes must take at least 20 ms, half a millisecond each on average. There is no upper
  // limit, so a slow host cannot fail the test.
  EXPECT_GE(spent, std::chrono::milliseconds(kIdlePasses / 2));
  // The sound is served once in each pass, the 40 idle ones and the one that reads Esc.
  EXPECT_EQ(calls_of(GameFn::sound_service_queues).size(), kIdlePasses + 1);
}

}  // namespace

/*
 * Checks the key polls against a faked keyboard layer. A test fills the ring, the shift flags and
 * the keypad list, calls a poll, and compares its answer, the key event record, the keys left in
 * the ring and the characters fed to the matcher. The mode word kHeldKeypadMode decides how a poll
 * takes keys: one per call in ordinary mode, all that wait in held-keypad mode. The last test
 * covers key_event_next, which turns a filled record into a series of codes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/debug_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kNumLock = 0x20;
constexpr std::uint32_t kLeftShift = 0x02;
constexpr std::uint8_t kKeypadUp = 72;
constexpr std::uint8_t kKeypadLeft = 75;

// The keyboard layer's reads faked from their contracts: a queue of key
// words in the ring, the shift flags, and the keypad list that
// held_keypad_keys answers (0 for none). The key polls' feeds of the
// matcher and the keypad switches are recorded.
class KeyPolling : public DebugTest {
 protected:
  void SetUp() override {
    DebugTest::SetUp();
    recorder_.fake(GameFn::read_key, 1, [this](const RecordedCall& call) {
      // Only the low byte of the argument selects the read: 0 takes a key, 1 tells whether one
      // waits, and other values give the shift flags.
      switch (call.arguments[0] & 0xFF) {
        case 0: return take_ring_key();
        case 1: return ring_.empty() ? 0u : 1u;
        default: return shift_flags_;
      }
    });
    recorder_.fake(GameFn::held_keypad_keys, 0,
                   [this](const RecordedCall&) { return keypad_list_; });
    recorder_.fake(GameFn::key_code_word_feed, 1);
    recorder_.fake(GameFn::start_keypad_tracking, 0);
    recorder_.fake(GameFn::stop_keypad_tracking, 0);
  }

  // The keypad keys held, as held_keypad_keys lists them; an empty list is
  // answered as 0.
  void hold_keypad_keys(const std::vector<std::uint8_t>& codes) {
    if (codes.empty()) {
      keypad_list_ = 0;
      return;
    }
    keypad_list_ = guest_buffer(16);
    std::vector<std::uint8_t> list = codes;
    // The list ends with 0xFF, so the 16 bytes hold at most 15 codes.
    list.push_back(0xFF);
    poke_bytes(keypad_list_, list);
  }

  std::vector<std::uint32_t> fed_characters() const {
    std::vector<std::uint32_t> fed;
    for (const RecordedCall& call : recorder_.calls_of(GameFn::key_code_word_feed))
      fed.push_back(call.arguments[0]);
    return fed;
  }

  std::deque<std::uint16_t> ring_;
  std::uint32_t shift_flags_ = 0;
  std::uint32_t keypad_list_ = 0;
  GameCallRecorder recorder_;

 private:
  // Taking a key requires that one is waiting. A poll that skips the query with argument 1 fails
  // the test here instead of blocking.
  std::uint32_t take_ring_key() {
    if (ring_.empty()) {
      ADD_FAILURE() << "read_key waited on an empty ring";
      return 0;
    }
    const std::uint16_t key_word = ring_.front();
    ring_.pop_front();
    return key_word;
  }
};

struct KeyEventFields {
  std::uint32_t character, shift_flags, scan_word, keypad_keys;
  friend bool operator==(const KeyEventFields&, const KeyEventFields&) = default;
};

KeyEventFields key_event_fields() {
  return {kKeyEvent.character().get(), kKeyEvent.shift_flags().get(), kKeyEvent.scan_word().get(),
          kKeyEvent.keypad_keys().get()};
}

TEST_F(KeyPolling, APollTakesKeysByItsModeAndReportsThemAsEventWordRecordCharacterAndScanCode) {
  constexpr std::uint32_t kListHere = 0xFFFFFFFF;  // the list that the case holds
  struct Case {
    const char* what;
    bool held_keypad_mode;
    std::vector<std::uint16_t> keys;
    std::uint32_t shift_flags;
    std::vector<std::uint8_t> keypad;
    std::uint32_t event;
    KeyEventFields record;
    std::size_t keys_left;
    std::vector<std::uint32_t> fed;
  };
  // An ordinary event has the key word in its upper half and the shift flags in its lower: 0x1E41
  // with Left Shift gives 0x1E410002. A held-keypad event has 0xFEDC above and the last key word
  // below, so typing 0x0231 and 0x0332 gives 0xFEDC0332, without the shift flags. Both characters
  // are still fed to the matcher. With no keypad key held, the mode still empties the ring but
  // reports an ordinary event.
  const Case cases[] = {
      {"no key and no shift flag", false, {}, 0, {}, 0, {0, 0, 0, 0}, 0, {}},
      {"no key with Num Lock", false, {}, kNumLock, {}, kNumLock, {0, kNumLock, 0, 0}, 0, {}},
      {"one ordinary key per poll", false, {0x1E61, 0x3062}, 0, {}, 0x1E610000,
       {0x61, 0, 0x1E00, 0}, 1, {0x61}},
      {"a shifted key with its flag", false, {0x1E41}, kLeftShift, {}, 0x1E410002,
       {0x41, kLeftShift, 0x1E00, 0}, 0, {0x41}},
      {"a key without a character still feeds the matcher", false, {0x4800}, 0, {}, 0x48000000,
       {0, 0, 0x4800, 0}, 0, {0}},
      {"keypad 8 held and two keys typed", true, {0x0231, 0x0332}, kNumLock, {kKeypadUp},
       0xFEDC0332, {0x0332, 0, 0, kListHere}, 0, {0x31, 0x32}},
      {"keypad keys held and nothing typed", true, {}, 0, {kKeypadUp, kKeypadLeft}, 0xFEDC0000,
       {0, 0, 0, kListHere}, 0, {}},
      {"held-keypad mode with no keypad key takes every key", true, {0x0231, 0x0332}, kNumLock,
       {}, 0x03320020, {0x32, kNumLock, 0x0300, 0}, 0, {0x31, 0x32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A poll uses up the ring, so the same start is laid out again before each of the four entry
    // points.
    const auto start = [&] {
      kHeldKeypadMode.set(c.held_keypad_mode ? 1 : 0);
      ring_.assign(c.keys.begin(), c.keys.end());
      shift_flags_ = c.shift_flags;
      hold_keypad_keys(c.keypad);
      recorder_.clear();
    };
    start();
    // Read after start(), which builds the list. In ordinary mode the poll has to leave 0 even if
    // keypad keys were held.
    const std::uint32_t event_list = c.held_keypad_mode ? keypad_list_ : 0;
    EXPECT_EQ(game_call<GameFn::key_poll>(), c.event);
    EXPECT_EQ(kHeldKeypadList.get(), event_list);
    EXPECT_EQ(ring_.size(), c.keys_left);
    EXPECT_EQ(fed_characters(), c.fed);

    start();
    KeyEventFields expected = c.record;
    if (expected.keypad_keys == kListHere) expected.keypad_keys = keypad_list_;
    // The four fields take 16 bytes. The filler makes a field that the poll fails to write show
    // up, even where 0 is expected.
    poke_bytes(kKeyEvent.address(), std::vector<std::uint8_t>(16, 0x5A));
    EXPECT_EQ(game_call<GameFn::key_poll_record>(), kKeyEvent.address());
    EXPECT_EQ(key_event_fields(), expected);

    // The character and scan polls split the key word: 0x1E610000 gives 0x61 and 0x1E00. For a
    // held-keypad event both answer 0, although the keys are taken.
    const bool held_keypad_event = (c.event & 0xFFFF0000) == kHeldKeypadEvent;
    start();
    EXPECT_EQ(game_call<GameFn::key_poll_char>(), held_keypad_event ? 0 : c.event >> 16 & 0xFF);
    start();
    EXPECT_EQ(game_call<GameFn::key_poll_scan>(), held_keypad_event ? 0 : c.event >> 16 & 0xFF00);
  }
}

TEST_F(KeyPolling, ReadingOneKeyTakesOneAndDrainingTakesAllAndAnswersTheLast) {
  // The first read takes 0x1E61, which leaves two keys for the drain. Each key taken is fed once
  // by its character, and the calls on the empty ring feed nothing, so the count stays at three.
  ring_ = {0x1E61, 0x3062, 0x0231};
  EXPECT_EQ(game_call<GameFn::key_read_one>(), 0x1E61u);
  EXPECT_EQ(game_call<GameFn::key_drain_last>(), 0x0231u);
  EXPECT_EQ(fed_characters(), (std::vector<std::uint32_t>{0x61, 0x62, 0x31}));
  EXPECT_EQ(game_call<GameFn::key_read_one>(), 0u);
  EXPECT_EQ(game_call<GameFn::key_drain_last>(), 0u);
  EXPECT_EQ(fed_characters().size(), 3u);
}

TEST_F(KeyPolling, KeypadTrackingSwitchesTheModeAndTheHandlersTracking) {
  game_call<GameFn::key_keypad_tracking_on>();
  EXPECT_EQ(kHeldKeypadMode.get(), 1u);
  game_call<GameFn::key_keypad_tracking_off>();
  EXPECT_EQ(kHeldKeypadMode.get(), 0u);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::start_keypad_tracking, {}},
                                                          {GameFn::stop_keypad_tracking, {}}}));
}

TEST_F(KeyPolling, KeyEventsHandOutTheKeypadCodesThenTheScanCodeThenZero) {
  constexpr std::uint32_t kUpCode = 0x00010203;
  constexpr std::uint32_t kLeftCode = 0x0A0B0C0D;
  // The code table has four bytes per entry and is indexed by scan code, so key 72 has its code at
  // offset 288.
  wr32(kKeypadCodes + 4 * kKeypadUp, kUpCode);
  wr32(kKeypadCodes + 4 * kKeypadLeft, kLeftCode);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> keypad;
    KeyEventFields record;
    std::vector<std::uint32_t> codes;
  };
  // In a held-keypad record the typed key is in the character field as a whole word: 0x0332 gives
  // the scan part 0x0300 after the keypad codes. An ordinary record gives its scan word, and its
  // character 0x61 is not handed out.
  const Case cases[] = {
      {"held keypad 8 with a key taken", {kKeypadUp}, {0x0332, 0, 0, 0}, {kUpCode, 0x0300, 0, 0}},
      {"held keypad 8 and 4, nothing taken", {kKeypadUp, kKeypadLeft}, {0, 0, 0, 0},
       {kUpCode, kLeftCode, 0, 0}},
      {"an ordinary key", {}, {0x61, kLeftShift, 0x1E00, 0}, {0x1E00, 0, 0}},
      {"no event", {}, {0, 0, 0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hold_keypad_keys(c.keypad);
    const KeyEvent record(guest_buffer(16));
    record.character().set(c.record.character);
    record.shift_flags().set(c.record.shift_flags);
    record.scan_word().set(c.record.scan_word);
    record.keypad_keys().set(keypad_list_);
    // The same record is passed on every call. The zeros at the end of a case check that a record
    // whose codes have run out goes on answering zero.
    for (const std::uint32_t code : c.codes) {
      EXPECT_EQ(game_call<GameFn::key_event_next>(record.address()), code);
      EXPECT_EQ(kLastKeyEventCode.get(), static_cast<std::int32_t>(code));
    }
  }
}

}  // namespace

#include "game/debug/key_polling.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// read_key's modes.
constexpr std::uint32_t kKeyPollTake = 0;
constexpr std::uint32_t kKeyPollTest = 1;
constexpr std::uint32_t kKeyPollShiftFlags = 2;

constexpr std::uint8_t kKeypadListEnd = 0xFF;

bool key_waits() { return game_call<GameFn::read_key>(kKeyPollTest) != 0; }

// Takes the waiting key out of the ring; its key word.
std::uint32_t take_key() {
  const std::uint32_t key_word = game_call<GameFn::read_key>(kKeyPollTake);
  if (key_word != 0) game_call<GameFn::key_code_word_feed>(key_word & 0xFFu);
  return key_word;
}

std::uint32_t ordinary_event(std::uint32_t key_word) {
  return key_word << 16 | game_call<GameFn::read_key>(kKeyPollShiftFlags);
}

bool is_held_keypad_event(std::uint32_t event) {
  return (event & 0xFFFF0000u) == kHeldKeypadEvent;
}

// The BIOS key word of an ordinary event; a held-keypad event has none.
std::uint32_t ordinary_key_word(std::uint32_t event) {
  return is_held_keypad_event(event) ? 0 : event >> 16;
}

}  // namespace

void key_keypad_tracking_on() {
  kHeldKeypadMode.set(1);
  game_call<GameFn::start_keypad_tracking>();
}

void key_keypad_tracking_off() {
  kHeldKeypadMode.set(0);
  game_call<GameFn::stop_keypad_tracking>();
}

std::uint32_t key_read_one() { return key_waits() ? take_key() : 0; }

std::uint32_t key_drain_last() {
  std::uint32_t last = 0;
  while (key_waits()) {
    last = take_key();
    rt_poll_if_requested();
  }
  return last;
}

// Outside held-keypad mode one key is taken per poll; in it every waiting
// key is, and only the last is reported.
std::uint32_t key_poll() {
  kHeldKeypadList.set(0);
  if (kHeldKeypadMode.get() == 0) return ordinary_event(game_call<GameFn::key_read_one>());
  const std::uint32_t list = game_call<GameFn::held_keypad_keys>();
  kHeldKeypadList.set(list);
  if (list != 0 && rd8(list) != kKeypadListEnd)
    return kHeldKeypadEvent | (game_call<GameFn::key_drain_last>() & 0xFFFFu);
  return ordinary_event(game_call<GameFn::key_drain_last>());
}

std::uint32_t key_poll_scan() {
  return ordinary_key_word(game_call<GameFn::key_poll>()) & 0xFF00u;
}

std::uint32_t key_poll_char() { return ordinary_key_word(game_call<GameFn::key_poll>()) & 0xFFu; }

std::uint32_t key_poll_record() {
  const std::uint32_t event = game_call<GameFn::key_poll>();
  const bool held_keypad = is_held_keypad_event(event);
  kKeyEvent.character().set(held_keypad ? event & 0xFFFFu : event >> 16 & 0xFFu);
  kKeyEvent.shift_flags().set(held_keypad ? 0 : event & 0xFFu);
  kKeyEvent.scan_word().set(held_keypad ? 0 : event >> 16 & 0xFF00u);
  kKeyEvent.keypad_keys().set(held_keypad ? kHeldKeypadList.get() : 0);
  return kKeyEvent.address();
}

// The held keypad keys first, one table code each, then the scan code of
// the key taken with them; for an ordinary event its scan code; then 0.
std::uint32_t key_event_next(std::uint32_t record) {
  const KeyEvent event(record);
  std::uint32_t code = 0;
  if (const std::uint32_t keys = event.keypad_keys().get(); keys != 0) {
    const std::uint8_t scan_code = rd8(keys);
    event.keypad_keys().set(keys + 1);
    if (scan_code != kKeypadListEnd) {
      code = rd32(kKeypadCodes + 4u * scan_code);
    } else {
      code = event.character().get() & 0xFF00u;
      event.keypad_keys().set(0);
    }
  } else if (const std::uint32_t scan_word = event.scan_word().get(); scan_word != 0) {
    code = scan_word;
    event.scan_word().set(0);
  }
  kLastKeyEventCode.set(static_cast<std::int32_t>(code));
  return code;
}

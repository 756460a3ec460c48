/*
 * Prepares the timer's globals before each test, registers events through the guest routine and
 * copies the timer's state to the host. Tests compare two such copies to show that a call changed
 * nothing.
 */
#include "tests/game/sosdriver/sos_timer_test.h"

#include "game/binding/game_function.h"
#include "game/crt/interrupt_calls.h"
#include "game/sosdriver/timer_globals.h"
#include "runtime/machine/descriptors.h"

void SosTimerTest::SetUp() {
  ScreenTest::SetUp();
  crt_note_data_selector(kFlatDataSelector);
  kSosTimerStackTop.set(kPrivateStackTop);
  kSosTimerHooked.set(0);
}

std::uint32_t SosTimerTest::register_event(std::uint32_t rate, std::uint32_t callback,
                                           std::uint32_t* handle) {
  // The marker is written before each call, so a handle that still reads 0xDEAD was not stored by
  // the routine. It is copied out whatever the result.
  wr32(kHandleOut, 0xDEAD);
  const std::uint32_t result = game_call<GameFn::sos_timer_register_event>(
      rate, callback, std::uint32_t{kFlatCodeSelector}, kHandleOut,
      std::uint32_t{kFlatDataSelector});
  if (handle != nullptr) *handle = rd32(kHandleOut);
  return result;
}

std::uint32_t SosTimerTest::register_event(std::uint32_t rate, GameFn callback,
                                           std::uint32_t* handle) {
  return register_event(rate, guest_address_of(callback), handle);
}

std::vector<std::uint8_t> SosTimerTest::timer_state() {
  // The three pieces are joined in a fixed order, 320 + 36 + 10 = 366 bytes, so two copies compare
  // byte for byte.
  std::vector<std::uint8_t> state = peek_bytes(kSosTimerDivisor.address(), 0x140);
  const std::vector<std::uint8_t> handler = peek_bytes(kSosPreviousTimerOffset.address(), 0x24);
  const std::vector<std::uint8_t> flags = peek_bytes(kSosTimerBusy.address(), 10);
  state.insert(state.end(), handler.begin(), handler.end());
  state.insert(state.end(), flags.begin(), flags.end());
  return state;
}

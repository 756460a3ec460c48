/*
 * Feeds scan-code bytes to the game's keyboard interrupt handler and checks what it leaves behind:
 * key words in the BIOS ring, shift flags, keypad masks and port accesses. GameKeyboard installs
 * the handler before its tests, while KeyboardInstallation starts without it so that installing
 * and removing can themselves be observed. Key words leave the ring either through the game's
 * read_key or through take_key_words, which empties it. Flags, masks and ring live in guest memory
 * and carry over from one step of a test to the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/keyboard_state.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/software_interrupt.h"
#include "tests/game/screen/game_input_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/port_trace.h"

namespace {

using KeyWords = std::vector<std::uint16_t>;
using Bytes = std::vector<std::uint8_t>;

// The controller takes its own commands at port 64h; bytes for the keyboard itself go to
// kKeyboardData, so the traces of the two are checked apart.
constexpr std::uint16_t kControllerCommand = 0x64;
constexpr std::uint32_t kKeyboardHandler = 0x436D3F;
constexpr std::uint32_t kCtrlBreakHandler = 0x436E52;

class GameKeyboard : public GameInputTest {
 protected:
  void SetUp() override {
    GameInputTest::SetUp();
    game_call<GameFn::install_keyboard>();
  }
};

TEST_F(GameKeyboard, KeyBytesBecomeKeyWordsAndShiftFlags) {
  struct Case {
    const char* what;
    Bytes bytes;
    KeyWords words;
    std::uint8_t shift_flags;
  };
  // A break code is the make code with bit 80h set: 1Eh is 'a' going down, 9Eh coming up. In the
  // left Shift row 2Ah sets the flag, 1Eh gives 1E41h, AAh clears the flag and the next 1Eh gives
  // 1E61h. In the right Ctrl and Alt row the flags go 04h, 0Ch and, after E0h 9Dh, 08h.
  const Case cases[] = {
      {"a make gives its key word, its break nothing", {0x1E, 0x9E}, {0x1E61}, 0},
      {"left Shift picks the shifted table", {0x2A, 0x1E, 0xAA, 0x1E}, {0x1E41, 0x1E61}, 0},
      {"right Shift too", {0x36, 0x02}, {0x0221}, 0x01},
      {"a plain 2Ah sets bit 02h", {0x2A}, {}, 0x02},
      {"an extended key's E0h 2Ah leaves the flags alone", {0xE0, 0x2A, 0xE0, 0x48}, {0x4800}, 0},
      {"and its E0h AAh too", {0x2A, 0xE0, 0xAA}, {}, 0x02},
      {"Ctrl and Alt only change the flags", {0x1D, 0x38, 0x1E}, {0x1E61}, 0x0C},
      {"right Ctrl and Alt behind E0h count as well", {0xE0, 0x1D, 0xE0, 0x38, 0xE0, 0x9D}, {},
       0x08},
      // Read on past code 83, the unshifted table would give F11 and F12 the
      // shifted key words of '2' and '3'.
      {"codes above 83 give nothing", {0x57, 0x58, 0x57}, {}, 0},
      {"a make whose table entry is 0 gives nothing", {0x3B, 0x10}, {}, 0},
      {"prefixes and the controller's answers give nothing", {0xE0, 0xE1, 0xFA, 0xFE}, {}, 0},
      {"keypad keys give key words while they are not tracked", {0x48, 0xC8}, {0x4800}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Flags and history outlast a row: the 01h that the right Shift row leaves would otherwise
    // show in the next row, which expects 02h alone.
    wr8(kBiosShiftFlags, 0);
    wr16(kScanCodeHistory, 0);
    for (const std::uint8_t byte : c.bytes) deliver({byte});
    EXPECT_EQ(take_key_words(), c.words);
    EXPECT_EQ(rd8(kBiosShiftFlags), c.shift_flags);
  }
}

TEST_F(GameKeyboard, TheRingKeepsFifteenKeyWordsAndItsIndicesWrapRound) {
  // The ring has 16 two-byte slots from 1Eh to 3Ch, and head equal to tail means empty, so one
  // slot must stay free. Fifteen words move the tail from 1Eh to 3Ch; a sixteenth would make the
  // full ring look empty.
  for (int i = 0; i < 16; ++i) deliver({i % 2 == 0 ? std::uint8_t{0x1E} : std::uint8_t{0x30}});
  EXPECT_EQ(rd16(kBiosKeyboardTail), kRingLast);  // 15 stored, the 16th dropped
  EXPECT_EQ(game_call<GameFn::read_key>(0), 0x1E61u);
  deliver({0x02});  // the freed slot takes it: stored at 3Ch, the tail wraps to 1Eh
  EXPECT_EQ(rd16(kBiosKeyboardTail), kRingFirst);
  KeyWords expected;
  // Word 0 has been read above, so words 1 to 14 remain, beginning with a 'b', and the '1' follows
  // them.
  for (int i = 1; i < 15; ++i) expected.push_back(i % 2 == 0 ? 0x1E61 : 0x3062);
  expected.push_back(0x0231);
  EXPECT_EQ(take_key_words(), expected);
  EXPECT_EQ(rd16(kBiosKeyboardHead), kRingFirst);  // the head wrapped after 3Ch as well
}

TEST_F(GameKeyboard, TrackedKeypadKeysAreKeptAsHeldKeysAndReportedOnce) {
  game_call<GameFn::start_keypad_tracking>();
  deliver({0x48});
  // Code 48h has bit 1 of the mask; 47h, used further down, has bit 0.
  EXPECT_EQ(rd32(kHeldKeypadMask), 0x2u);
  deliver({0xC8});
  EXPECT_EQ(rd32(kHeldKeypadMask), 0u);
  EXPECT_EQ(take_key_words(), KeyWords{});
  // The key is already up again, yet it is reported: a press is remembered until the next query.
  // The list holds scan codes ended by FFh, here 72 for 48h.
  EXPECT_EQ(game_call<GameFn::held_keypad_keys>(), kKeypadKeyList);
  EXPECT_EQ(peek_bytes(kKeypadKeyList, 2), (Bytes{72, 0xFF}));
  // With nothing held or newly pressed the answer is 0, not the address of an empty list.
  EXPECT_EQ(game_call<GameFn::held_keypad_keys>(), 0u);

  // An extended key counts as its keypad twin; a held key is reported at
  // every call, beside one pressed and let go meanwhile.
  deliver({0xE0, 0x47, 0x53, 0xD3});
  // 47h is still down and 53h went down and up, so this call lists 71 and 83 and the next one 71
  // alone.
  EXPECT_EQ(game_call<GameFn::held_keypad_keys>(), kKeypadKeyList);
  EXPECT_EQ(peek_bytes(kKeypadKeyList, 3), (Bytes{71, 83, 0xFF}));
  EXPECT_EQ(game_call<GameFn::held_keypad_keys>(), kKeypadKeyList);
  EXPECT_EQ(peek_bytes(kKeypadKeyList, 2), (Bytes{71, 0xFF}));

  // Stopping keeps the masks; keys give key words again. Starting empties them.
  game_call<GameFn::stop_keypad_tracking>();
  deliver({0x48});
  EXPECT_EQ(take_key_words(), KeyWords{0x4800});
  // The 1 is the 47h held since before the stop; the 48h just delivered went to the ring and left
  // the mask alone.
  EXPECT_EQ(rd32(kHeldKeypadMask), 0x1u);
  game_call<GameFn::start_keypad_tracking>();
  EXPECT_EQ(rd32(kHeldKeypadMask), 0u);
  EXPECT_EQ(rd32(kPressedKeypadMask), 0u);
  EXPECT_EQ(game_call<GameFn::held_keypad_keys>(), 0u);
}

TEST_F(GameKeyboard, ReadKeyTestsAndReadsTheShiftFlagsWithoutWaiting) {
  // Right Shift (01h) and Ctrl (04h).
  wr8(kBiosShiftFlags, 0x05);
  struct Case {
    std::uint32_t mode;
    std::uint32_t answer;
  };
  // The low byte of the mode decides: 101h tests the empty ring as mode 1 does, and 1202h reads
  // the flags as mode 2 does.
  for (const Case& c : {Case{1, 0}, Case{0x101, 0}, Case{2, 5}, Case{0xFF, 5}, Case{0x1202, 5}})
    EXPECT_EQ(game_call<GameFn::read_key>(c.mode), c.answer) << c.mode;
  deliver({0x39});
  EXPECT_EQ(game_call<GameFn::read_key>(1), 1u);
  EXPECT_EQ(game_call<GameFn::read_key>(1), 1u);  // testing takes nothing
  EXPECT_EQ(game_call<GameFn::read_key>(0), 0x3920u);
}

// Mode 0 polls until the runtime has delivered a key.
TEST_F(GameKeyboard, ReadKeyWaitsForTheNextKeyThroughThePoll) {
  // Both bytes are queued before the call because mode 0 doesn't return without a key. The break
  // B0h adds no key word, so the test for another key answers 0.
  push_keyboard_scan_code(0x30);
  push_keyboard_scan_code(0xB0);
  EXPECT_EQ(game_call<GameFn::read_key>(0), 0x3062u);
  EXPECT_EQ(game_call<GameFn::read_key>(1), 0u);
}

// The handler reads the byte being delivered, acknowledges it at the
// keyboard port and the interrupt controller, and gives back every register.
TEST_F(GameKeyboard, TheHandlerAcknowledgesEachByteAndKeepsEveryRegister) {
  deliver({0x1E});
  // Tracing starts after the delivery above, so the list below holds the accesses of one handler
  // run.
  PortTrace ports;
  poison_general_registers();
  // A foreign ds shows that the handler loads the game's data selector itself and gives the
  // caller's back.
  rt_load_segment(SegmentRegister::ds, kPspSelector);
  const GuestCpuState before = g_cpu;
  enter_interrupt_handler(kKeyboardHandler);  // port 60h still answers 1Eh
  expect_general_registers(g_cpu, before);
  EXPECT_EQ(g_cpu.ds, kPspSelector);
  EXPECT_EQ(g_cpu.esp, before.esp);
  // Numbers are decimal: port 96 (60h) gives the scan code 30 (1Eh); port 97 (61h) is written with
  // bit 80h set, 32 + 128 = 160, and then with its old value; port 32 (20h) gets the
  // end-of-interrupt command 20h.
  std::vector<std::string> accesses;
  for (const PortAccess& access : ports.accesses())
    accesses.push_back(std::string(access.direction == PortDirection::in ? "in " : "out ") +
                       std::to_string(access.port) + " " + std::to_string(access.value));
  // Port 61h answers 20h.
  EXPECT_EQ(accesses, (std::vector<std::string>{"in 96 30", "in 97 32", "out 97 160",
                                                "out 97 32", "out 32 32"}));
  // Two words, one from the delivery at the start and one from the direct entry.
  EXPECT_EQ(take_key_words(), (KeyWords{0x1E61, 0x1E61}));
}

TEST_F(GameKeyboard, CtrlBreakReturnsAtOnce) {
  poison_general_registers();
  const GuestCpuState before = g_cpu;
  // Goes through the vector that install_keyboard has hooked, so the game's own handler runs here.
  rt_software_interrupt(0x23, 0);
  expect_general_registers(g_cpu, before);
  EXPECT_EQ(g_cpu.esp, before.esp);
  EXPECT_EQ(rt_get_pm_vector(0x23), kCtrlBreakHandler);
}

class KeyboardInstallation : public GameInputTest {};

TEST_F(KeyboardInstallation, InstallsOnceRemovesOnceAndInstallsAgain) {
  // Faking the lock and region routines records their order and arguments, and keeps the DPMI host
  // and the keyboard controller out of this test.
  GameCallRecorder recorder;
  for (const GameFn region : {GameFn::lock_code_region, GameFn::lock_data_region,
                              GameFn::unlock_code_region, GameFn::unlock_data_region})
    recorder.fake(region, 2, [](const RecordedCall&) { return 0u; });
  recorder.fake(GameFn::keyboard_locks_off, 0);
  recorder.fake(GameFn::keyboard_locks_restore, 0);
  // The lock keys are dealt with before the regions are locked. The second argument is a length in
  // bytes: 276 of code from the handler's entry, 354 of data from kReplacedKeyboardOffset.
  const std::vector<RecordedCall> installing = {
      {GameFn::keyboard_locks_off, {}},
      {GameFn::lock_code_region, {kKeyboardHandler, 276}},
      {GameFn::lock_data_region, {kReplacedKeyboardOffset, 354}}};
  const std::vector<RecordedCall> removing = {
      {GameFn::keyboard_locks_restore, {}},
      {GameFn::unlock_code_region, {kKeyboardHandler, 276}},
      {GameFn::unlock_data_region, {kReplacedKeyboardOffset, 354}}};
  // Calls one routine from a fresh state and answers the calls it made. The nonzero history shows
  // whether the routine clears it, and the foreign es whether it is preserved.
  const auto run = [&](GameFn routine) {
    recorder.clear();
    wr16(kScanCodeHistory, 0x1234);
    poison_general_registers();
    rt_load_segment(SegmentRegister::es, kPspSelector);
    const GuestCpuState before = g_cpu;
    game_call_address(guest_address_of(routine));
    expect_general_registers(g_cpu, before);
    EXPECT_EQ(g_cpu.ds, kFlatDataSelector);
    EXPECT_EQ(g_cpu.es, kPspSelector);
    return recorder.calls();
  };
  // Vectors and records mirror each other: while installed, the vectors hold the game's handlers
  // and the records the runtime's defaults (FFF00009h for vector 9); after removal the vectors
  // hold the defaults and the records say none.
  const auto expect_installed = [](bool installed) {
    EXPECT_EQ(rt_get_pm_vector(kKeyboardVector), installed ? kKeyboardHandler : 0xFFF00009);
    EXPECT_EQ(rt_get_pm_vector(0x23), installed ? kCtrlBreakHandler : 0xFFF00023);
    EXPECT_EQ(rd32(kReplacedKeyboardOffset), installed ? 0xFFF00009 : kHandlerNotInstalled);
    EXPECT_EQ(rd32(kReplacedCtrlBreakOffset), installed ? 0xFFF00023 : kHandlerNotInstalled);
  };

  EXPECT_EQ(run(GameFn::install_keyboard), installing);
  expect_installed(true);
  EXPECT_EQ(rd16(kScanCodeHistory), 0u);
  EXPECT_EQ(rd16(kReplacedKeyboardSelector), kFlatCodeSelector);
  EXPECT_EQ(rd16(kReplacedCtrlBreakSelector), kFlatCodeSelector);
  EXPECT_EQ(rd16(kKeyboardDataSelector), kFlatDataSelector);
  EXPECT_EQ(rd16(kKeypadTracking), 0u);

  // Tracking is switched on so that its 1, still there after the repeated install, shows that the
  // setup wasn't run again.
  game_call<GameFn::start_keypad_tracking>();
  EXPECT_EQ(run(GameFn::install_keyboard), std::vector<RecordedCall>{});
  EXPECT_EQ(rd16(kScanCodeHistory), 0u);  // the second only clears the history
  EXPECT_EQ(rd16(kKeypadTracking), 1u);

  EXPECT_EQ(run(GameFn::remove_keyboard), removing);
  expect_installed(false);
  EXPECT_EQ(rd16(kKeypadTracking), 0u);
  deliver({0x1E});
  EXPECT_EQ(take_key_words(), KeyWords{});  // the runtime consumes it
  EXPECT_EQ(run(GameFn::remove_keyboard), std::vector<RecordedCall>{});

  EXPECT_EQ(run(GameFn::install_keyboard), installing);
  expect_installed(true);
  deliver({0x1E});
  EXPECT_EQ(take_key_words(), KeyWords{0x1E61});
}

TEST_F(KeyboardInstallation, AHalfRemovedInstallationIsNotInstalledAgain) {
  // Just the Ctrl-Break record is set. That alone makes the install stop after clearing the
  // history, with the keyboard vector left unhooked.
  wr32(kReplacedCtrlBreakOffset, 0xFFF00023);
  wr16(kScanCodeHistory, 0x1234);
  game_call<GameFn::install_keyboard>();
  EXPECT_EQ(rd16(kScanCodeHistory), 0u);
  EXPECT_FALSE(is_vector_hooked(kKeyboardVector));
  EXPECT_EQ(rd32(kReplacedKeyboardOffset), kHandlerNotInstalled);
}

// Installing with a lock key on turns the locks and the LEDs off through the
// controller; removing puts them back.
TEST_F(KeyboardInstallation, TheLocksGoOffAndComeBackThroughTheKeyboardController) {
  keyboard_acknowledges(true);
  // Written as a word to cover two flag bytes: 63h is Num Lock 20h, Caps Lock 40h and both Shifts
  // 03h, with 5Ah in the byte above. The install clears both bytes but saves just the lock bits,
  // 60h.
  wr16(kBiosShiftFlags, 0x5A63);  // Num and Caps Lock, both Shifts; the second byte
  wr8(kBiosKeyboardStatus, 0x46);  // LEDs 6, and bit 6
  {
    // A block of its own ends this trace before the removal starts another, so the two command
    // sequences stay apart.
    PortTrace ports;
    game_call<GameFn::install_keyboard>();
    // ADh disables the keyboard interface and AEh enables it again, around the LED command EDh and
    // its data byte, which is 0 here for all LEDs off.
    EXPECT_EQ(ports.written_to(kControllerCommand), (Bytes{0xAD, 0xAE}));
    EXPECT_EQ(ports.written_to(kKeyboardData), (Bytes{0xED, 0x00}));
  }
  EXPECT_EQ(rd16(kBiosShiftFlags), 0u);
  // 46h loses its LED bits 06h, keeps 40h and gains the acknowledge bit 10h, which makes 50h; the
  // removal adds 06h again for 56h.
  EXPECT_EQ(rd8(kBiosKeyboardStatus), 0x50);  // LEDs off, acknowledged
  EXPECT_EQ(rd8(kSavedLockBits), 0x60);
  EXPECT_EQ(rd8(kSavedLedBits), 0x06);
  EXPECT_EQ(rd8(kLocksTurnedOff), 0xFF);

  PortTrace ports;
  game_call<GameFn::remove_keyboard>();
  EXPECT_EQ(ports.written_to(kControllerCommand), (Bytes{0xAD, 0xAE}));
  EXPECT_EQ(ports.written_to(kKeyboardData), (Bytes{0xED, 0x06}));
  // The lock bits return, but the Shift bits 03h held at installation don't.
  EXPECT_EQ(rd8(kBiosShiftFlags), 0x60);
  EXPECT_EQ(rd8(kBiosKeyboardStatus), 0x56);
}

TEST_F(KeyboardInstallation, WithNoLockOnNoCommandIsSent) {
  // Has bits set, but none of the lock bits 10h, 20h and 40h, so installing and removing must
  // leave the flags and the ports alone.
  wr8(kBiosShiftFlags, 0x83);
  PortTrace ports;
  game_call<GameFn::install_keyboard>();
  game_call<GameFn::remove_keyboard>();
  EXPECT_TRUE(ports.accesses().empty());
  EXPECT_EQ(rd8(kLocksTurnedOff), 0u);
  EXPECT_EQ(rd8(kBiosShiftFlags), 0x83);
}

// Without an acknowledge each command is sent three times, two BIOS ticks
// apart, and then marked with the transmit-error bit; the callers go on.
TEST_F(KeyboardInstallation, AnUnacknowledgedCommandIsSentThreeTimesThenMarkedFailed) {
  wr8(kBiosShiftFlags, 0x10);
  // The tick count is compared as a difference, so its starting value doesn't matter.
  const std::uint32_t ticks = rd32(kBiosTickCount);
  PortTrace ports;
  game_call<GameFn::install_keyboard>();
  EXPECT_EQ(ports.written_to(kKeyboardData), (Bytes{0xED, 0xED, 0xED, 0x00, 0x00, 0x00}));
  EXPECT_EQ(ports.written_to(kControllerCommand), (Bytes{0xAD, 0xAE}));
  // Two bytes, EDh and the LED byte, at three tries of two ticks each: 2 * 3 * 2 = 12. The LED
  // byte is still sent after EDh has failed.
  EXPECT_EQ(rd32(kBiosTickCount) - ticks, 12u);
  EXPECT_EQ(rd8(kBiosKeyboardStatus), 0x80);
  EXPECT_EQ(rt_get_pm_vector(kKeyboardVector), kKeyboardHandler);
}

TEST_F(KeyboardInstallation, ControllerRoutinesChangeOnlyTheRegistersTheyAnswerIn) {
  keyboard_acknowledges(true);
  poison_general_registers();
  const GeneralRegisters poisoned = general_registers();
  {
    SCOPED_TRACE("controller ready");
    // Cleared first, so that the 1 checked below must come from the routine as its sign of a ready
    // controller.
    g_cpu.ZF = 0;
    game_call<GameFn::kbc_wait_ready>();
    GeneralRegisters expected = poisoned;
    // The whole of ecx is replaced: its poisoned upper half becomes 0.
    expected.ecx = 0xFFFF;
    EXPECT_EQ(general_registers(), expected);
    EXPECT_EQ(g_cpu.ZF, 1u);
  }
  {
    SCOPED_TRACE("byte sent");
    // The wait above changed ecx, so the poisoned values are loaded again before the next routine.
    load_general_registers(poisoned);
    set_low_byte(g_cpu.eax, 0xED);
    game_call<GameFn::keyboard_send_byte>();
    GeneralRegisters expected = poisoned;
    // The byte sent comes back in both al and ah, and the upper half of eax stays as it was.
    expected.eax = (poisoned.eax & 0xFFFF0000) | 0xEDED;
    EXPECT_EQ(general_registers(), expected);
  }
}

}  // namespace

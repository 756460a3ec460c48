// The game's interactive loop: every pass updates the scene, redraws the
// controls, presents the frame, reads the mouse and the keyboard and turns
// what happened into events for the whole tree under the screen root, until
// a handler answers. Its mode says how it starts, whether it runs at all and
// how it ends.
#pragma once

#include <array>
#include <cstdint>

// The loop's globals: the state handed to every scene update of the loop,
// the frozen flag (the picture is left alone), the pass callback (a guest
// code address or 0) and the clock of the last key delivered.
inline constexpr std::uint32_t kDialogLoopState = 0x58A63C;
inline constexpr std::uint32_t kDialogFrozen = 0x58AA88;
inline constexpr std::uint32_t kDialogPassCallback = 0x58AA8C;
inline constexpr std::uint32_t kLastKeyWord = 0x58A634;

// The loop's two mouse records: the one read in the previous pass and the
// current one, which pointer and button events carry.
inline constexpr std::uint32_t kPreviousMouseInput = 0x58AA90;
inline constexpr std::uint32_t kCurrentMouseInput = 0x58AAC0;

// The key code of Enter, which the loop also sends as a click at the pointer.
inline constexpr std::int32_t kEnterKey = 13;

// The scene record that every scene update of the loop is given.
inline constexpr std::uint32_t kDialogScene = 0x60FA10;

// The loop's table of mode cases in the game's data, and the case address
// of each mode 0 to 9 that it holds.
inline constexpr std::uint32_t kDialogModeCases = 0x41C09C;
inline constexpr std::array<std::uint32_t, 10> kDialogModeCaseAddresses = {
    0x41BE87, 0x41BEDF, 0x41BF64, 0x41BF8F, 0x41C055,
    0x41BE96, 0x41BF1E, 0x41BEAC, 0x41C076, 0x41BEC2};

// Runs the loop on the tree under the screen root; `root` is only handed to
// the pass callback. The answer: a handler's result of 0 or more, -3, or
// another negative value.
std::int32_t run_modal_dialog(std::uint32_t root, std::uint32_t mode);

// The delivery of one event to a control and, by its mode, to its children
// and its older siblings: the handler entries of the event's kind run, the
// hover state follows the pointer, and a dialog root keeps pointer and key
// events to its own subtree.
#pragma once

#include <array>
#include <cstdint>

// The dispatch's table of cases for the kinds 5 to 10 in the game's data,
// and the case addresses it holds: call, pointer-entered test, pointer-left
// test.
inline constexpr std::uint32_t kEventKindCases = 0x41AD10;
inline constexpr std::uint32_t kCallCase = 0x41AC30;
inline constexpr std::uint32_t kEnteredCase = 0x41ACA0;
inline constexpr std::uint32_t kLeftCase = 0x41AC5D;
inline constexpr std::array<std::uint32_t, 6> kEventKindCaseAddresses = {
    kCallCase, kEnteredCase, kLeftCase, kCallCase, kCallCase, kCallCase};

// Mode bits: go on to the previous sibling, go on to the children.
inline constexpr std::uint32_t kDispatchSiblings = 1;
inline constexpr std::uint32_t kDispatchChildren = 2;
inline constexpr std::uint32_t kDispatchTree = kDispatchSiblings | kDispatchChildren;

// The first handler result other than -1; else -1, or -2 in mode 0 when no
// handler of the control ran.
std::int32_t dispatch_control_event(std::uint32_t control, std::uint32_t kind, std::uint32_t event,
                                    std::uint32_t mode);

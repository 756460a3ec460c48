// The debug monitor's dialogs: the wait for a box's answer, the one-line
// text entry, and the query box (a prompt, a text entry and two buttons).
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// 1 confirmed, 0 cancelled.
std::uint32_t debug_monitor_wait_answer();
// The text holds at most n - 1 characters; confirmed, it goes to `result`.
std::uint32_t debug_monitor_edit_text(std::int32_t column, std::int32_t row,
                                      std::uint32_t default_text, std::uint32_t result,
                                      std::int32_t n);
std::uint32_t debug_monitor_query_box(std::uint32_t prompt, std::uint32_t default_text,
                                      std::uint32_t result, std::int32_t n);

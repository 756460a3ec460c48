// The end of the game on failures that the game's data holds no text for:
// the texts are laid out on the guest stack here.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/registry/registry.h"

// Prints two debug lines, `detail_format` with the message and `detail`, then
// the failing game function's name and address, and calls `fatal_error` with
// the exit code and the message; does not come back.
[[noreturn]] void fail_with_message(GameFn caller, std::string_view message,
                                    std::string_view detail_format, std::uint32_t detail,
                                    std::uint32_t exit_code = 1);

// The same for a failure whose message the game's data holds (at `message`)
// without the formats of its debug lines: the first line prints the message,
// the second the failing game function's name and address and the source
// line of the failure.
[[noreturn]] void fail_with_data_message(GameFn caller, std::uint32_t message,
                                         std::uint32_t source_line, std::uint32_t exit_code);

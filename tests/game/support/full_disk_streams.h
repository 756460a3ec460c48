// The library's stream routines as a full disk or a failing device leaves
// them, to put over the real ones with `game_function<&...>`: a write that
// moves nothing, and a close that closes the stream but cannot write what it
// still held.
#pragma once

#include <cstdint>

std::uint32_t full_disk_fwrite(std::uint32_t buffer, std::uint32_t size, std::uint32_t count,
                               std::uint32_t stream);
std::int32_t full_disk_fputs(std::uint32_t text, std::uint32_t stream);
std::int32_t full_disk_fclose(std::uint32_t stream);

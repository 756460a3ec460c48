// The CD-ROM extension of int 2Fh (AX = 1500h..1510h): one CD drive, D:,
// whose files and sectors are those of the virtual CD, and CD audio.
// Pointers that the game passes are real-mode far pointers into DOS memory.
#pragma once

#include <cstdint>

// Answers the function in AX from the CPU record.
void rt_mscdex();

// Writes the ISO 9660 directory record of the CD file at the DOS path at
// `path` into `buffer`; true when the file was found.
bool rt_mscdex_directory_entry(std::uint32_t path, std::uint32_t buffer);

// Performs the device request whose header is at `header` and writes its
// status word.
void rt_mscdex_device_request(std::uint32_t header);

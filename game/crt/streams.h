// The library's stream routines, with the standard C behaviour: a stream is
// the guest address of its FILE record, -1 stands for EOF.
#pragma once

#include <cstdint>

std::uint32_t crt_fopen(std::uint32_t path, std::uint32_t mode);
std::int32_t crt_fclose(std::uint32_t stream);
// A new binary read stream at the start of a copy of the whole file that
// `stream` reads, taken once into memory: what happens to the file afterwards
// does not reach it. 0 when the copy cannot be had. Not a routine of the
// DOS program's library.
std::uint32_t crt_memory_copy_stream(std::uint32_t stream);
std::uint32_t crt_fread(std::uint32_t buffer, std::uint32_t size, std::uint32_t count,
                        std::uint32_t stream);
std::uint32_t crt_fwrite(std::uint32_t buffer, std::uint32_t size, std::uint32_t count,
                         std::uint32_t stream);
std::int32_t crt_fgetc(std::uint32_t stream);
std::int32_t crt_fputc(std::int32_t c, std::uint32_t stream);
std::int32_t crt_ungetc(std::int32_t c, std::uint32_t stream);
std::uint32_t crt_fgets(std::uint32_t buffer, std::int32_t size, std::uint32_t stream);
std::int32_t crt_fputs(std::uint32_t text, std::uint32_t stream);
std::int32_t crt_puts(std::uint32_t text);
std::int32_t crt_fseek(std::uint32_t stream, std::int32_t offset, std::uint32_t origin);
std::int32_t crt_ftell(std::uint32_t stream);
void crt_rewind(std::uint32_t stream);
// Stream 0 flushes every stream.
std::int32_t crt_fflush(std::uint32_t stream);
std::int32_t crt_feof(std::uint32_t stream);
std::int32_t crt_ferror(std::uint32_t stream);

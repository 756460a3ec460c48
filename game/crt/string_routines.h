// The string and memory routines of the run-time library on guest memory.
// Comparisons take the bytes as unsigned; the case-blind ones compare the
// bytes after folding 'A' to 'Z' onto 'a' to 'z'.
#pragma once

#include <cstdint>

std::uint32_t crt_memmove(std::uint32_t destination, std::uint32_t source, std::uint32_t count);
std::uint32_t crt_memcpy(std::uint32_t destination, std::uint32_t source, std::uint32_t count);
std::uint32_t crt_memset(std::uint32_t destination, std::int32_t value, std::uint32_t count);
std::uint32_t crt_strlen(std::uint32_t text);
std::uint32_t crt_strcpy(std::uint32_t destination, std::uint32_t source);
std::uint32_t crt_strncpy(std::uint32_t destination, std::uint32_t source, std::uint32_t count);
std::uint32_t crt_strcat(std::uint32_t destination, std::uint32_t source);
std::int32_t crt_strcmp(std::uint32_t a, std::uint32_t b);
std::int32_t crt_strncmp(std::uint32_t a, std::uint32_t b, std::uint32_t count);
std::int32_t crt_stricmp(std::uint32_t a, std::uint32_t b);
std::int32_t crt_strnicmp(std::uint32_t a, std::uint32_t b, std::uint32_t count);
std::uint32_t crt_strchr(std::uint32_t text, std::int32_t c);
std::uint32_t crt_strrchr(std::uint32_t text, std::int32_t c);
std::uint32_t crt_strstr(std::uint32_t text, std::uint32_t pattern);

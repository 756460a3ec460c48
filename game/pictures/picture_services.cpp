/*
 * Passes the picture library's memory, string, formatting and message requests on to game
 * functions through `game_call`, adding the tag addresses and line numbers that the allocator and
 * the debug print take as extra arguments. No state is kept here, so the routines can be called in
 * any order; only the byte swap is worked out on the spot.
 */
#include "game/pictures/picture_services.h"

#include "game/binding/game_function.h"

namespace {

// Texts of the game's data: the tags that label the library's allocations
// and releases, the format of its messages and its fixed text.
constexpr std::uint32_t kAllocKind = 0x4FD896;
constexpr std::uint32_t kAllocSource = 0x4FD884;
constexpr std::uint32_t kPictureAllocLine = 303;
constexpr std::uint32_t kFreeSource = 0x4FD89E;
constexpr std::uint32_t kPictureFreeLine = 321;
constexpr std::uint32_t kMessageFormat = 0x4FD880;
constexpr std::uint32_t kStubText = 0x4FD946;

}  // namespace

// The size is handed on as it is, and a result of 0 comes back to the caller, who must test it as
// `view_buffer_resize` does.
std::uint32_t picture_alloc(std::uint32_t size) {
  return game_call<GameFn::mem_alloc>(size, kAllocKind, kAllocSource, kPictureAllocLine);
}

// The test for 0 lets callers release a word that may hold no block, as `free_depth_buffer` does.
void picture_free(std::uint32_t block) {
  if (block != 0) game_call<GameFn::mem_free>(block, kFreeSource, kPictureFreeLine);
}

std::uint32_t picture_strcpy(std::uint32_t destination, std::uint32_t source) {
  return game_call<GameFn::strcpy>(destination, source);
}

std::uint32_t picture_strcat(std::uint32_t destination, std::uint32_t source) {
  return game_call<GameFn::strcat>(destination, source);
}

std::int32_t picture_strcmp(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(game_call<GameFn::strcmp>(a, b));
}

std::int32_t picture_format_int(std::uint32_t buffer, std::uint32_t format, std::uint32_t value) {
  return static_cast<std::int32_t>(game_call<GameFn::sprintf>(buffer, format, value));
}

std::int32_t picture_format_float(std::uint32_t buffer, std::uint32_t format, float value) {
  return static_cast<std::int32_t>(
      game_call<GameFn::sprintf>(buffer, format, static_cast<double>(value)));
}

// The message travels as an argument of the fixed format, not as the format itself.
void picture_message(std::uint32_t message) {
  game_call<GameFn::debug_printf>(kMessageFormat, message);
}

std::uint32_t picture_stub_message() {
  game_call<GameFn::debug_printf>(kStubText);
  return 0;
}

// 0x11223344 becomes 0x44332211; a second swap restores the value.
std::uint32_t picture_swap_long(std::uint32_t value) { return __builtin_bswap32(value); }

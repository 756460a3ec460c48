/*
 * Keeps a palette copy in guest memory and loads the DAC from it, or straight from a caller's
 * buffer. A picture first gets the shared upper half into that copy, then, if its flags ask for
 * it, sends its own lower half through `set_palette_range`, and last copies its pixels to the
 * screen frame. The stale and loaded flags carry state between calls.
 */
#include "game/shell/palette.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kTripleBytes = 3;
constexpr std::uint32_t kHalfEntries = kPaletteEntries / 2;
constexpr std::uint32_t kHalfPaletteBytes = kHalfEntries * kTripleBytes;
constexpr std::uint32_t kUpperHalf = kGamePalette + kHalfPaletteBytes;

constexpr std::uint8_t kHasPalette = 0x01;
constexpr std::uint8_t kHalfPalette = 0x02;
constexpr std::uint8_t kReloadUpperHalf = 0x20;
constexpr std::uint8_t kKeepScreen = 0x40;
constexpr std::uint8_t kSkipPalette = 0x80;
constexpr std::uint32_t kClearColour = 128;

// The name of the resource that holds the shared upper half.
constexpr std::uint32_t kUpperHalfResource = 0x4F0C08;

constexpr std::uint32_t palette_entry(std::uint32_t index) {
  return kGamePalette + kTripleBytes * index;
}

void send_to_dac(std::uint32_t buffer, std::uint32_t count, std::uint32_t first) {
  game_call<GameFn::set_palette>(buffer, count, first);
}

}  // namespace

void set_palette_range(std::uint32_t source, std::uint32_t count, std::uint32_t first,
                       std::uint8_t direct) {
  if (direct != 0) {
    send_to_dac(source, count, first);
    wr8(kPaletteStale, 1);
    return;
  }
  game_call<GameFn::memcpy>(palette_entry(first), source, kTripleBytes * count);
  if (rd8(kPaletteStale) != 0) {
    wr8(kPaletteStale, 0);
    send_to_dac(kGamePalette, kPaletteEntries, 0);
  } else {
    send_to_dac(kGamePalette, count, first);
  }
}

void apply_palette() { send_to_dac(kGamePalette, kPaletteEntries, 0); }

void copy_upper_palette_half(GameFn caller, std::uint32_t name) {
  const std::uint32_t block = load_required_resource(caller, name, 0);
  game_call<GameFn::memcpy>(kUpperHalf, block, kHalfPaletteBytes);
  game_call<GameFn::release_resource>(block);
}

void load_palette_resource() {
  if (rd32(kUpperHalfLoaded) != 0) return;
  copy_upper_palette_half(GameFn::load_palette_resource, kUpperHalfResource);
  wr32(kUpperHalfLoaded, 1);
}

// A resource larger than a frame fills the frame; one smaller than its
// palette part gives no pixels.
void apply_palette_resource(std::uint32_t name, std::uint8_t flags) {
  // Must come before the call below, which returns at once while this flag is nonzero.
  if ((flags & kReloadUpperHalf) != 0) wr32(kUpperHalfLoaded, 0);
  game_call<GameFn::load_palette_resource>();

  GuestFrame size_slot(4);
  wr32(size_slot.address(), 0);
  const std::uint32_t block =
      load_required_resource(GameFn::apply_palette_resource, name, size_slot.address());
  const std::uint32_t size = rd32(size_slot.address());

  if ((flags & kKeepScreen) == 0) game_call<GameFn::clear_screen>(kClearColour);

  std::uint32_t palette_bytes = 0;
  if ((flags & kHasPalette) != 0) {
    // Counted even when the palette is skipped, because the pixels start behind it: 384 bytes for
    // 128 entries, 768 for 256.
    palette_bytes = (flags & kHalfPalette) != 0 ? kHalfPaletteBytes : 2 * kHalfPaletteBytes;
    if ((flags & kSkipPalette) == 0) {
      // The reloaded upper half is so far only in the game's copy; the stale flag makes the call
      // below send all 256 entries instead of 128.
      if ((flags & kReloadUpperHalf) != 0) wr8(kPaletteStale, 1);
      // Takes 128 entries even from a full palette, so the shared upper half is not overwritten.
      game_call<GameFn::set_palette_range>(block, kHalfEntries, 0u, 0u);
    }
  }

  // This test also keeps the unsigned subtraction from wrapping: 1000 bytes with a 768-byte
  // palette leave 232 for pixels.
  if (size > palette_bytes) {
    const std::uint32_t pixels = std::min(size - palette_bytes, kFrameBytes);
    game_call<GameFn::memcpy>(rd32(kScreenFrame), block + palette_bytes, pixels);
  }
  game_call<GameFn::release_resource>(block);
}

// The drawing routines on pictures and coordinates from outside: whatever a
// bitmap's sizes, a position, a scale, a clip rectangle or a line's ends, a
// routine writes only the frame's rows and columns (and, for a grab, its
// w x h destination). The frame lies between guarded bytes, the row-start
// table's entries past the height point at guarded rows, and guarded bytes
// follow the scaled draw's row step table and each grab's destination; the
// target stops on a changed guard byte.
// The compressed-picture decoders take the picture's width and height from
// the low bytes of two parameters (signed), so that their w x h bitmap stays
// small, and find their codes through the tests' code tables.
// Input: the routine (modulo the routines), eight 16-bit parameters, the clip
// rectangle (four 16-bit values, for the blits and the primitives), then the
// picture (its 16-bit width and height, then pixels; a compressed picture for
// the decoders) or, for the register routines, the step tables.
#include <algorithm>
#include <cstring>
#include <span>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/screen/blit_state.h"
#include "game/screen/draw_state.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/packed_picture_builder.h"

namespace {

constexpr std::uint32_t kFrame = 0x00C00000;
constexpr std::uint32_t kStrayRows = 0x00400000;
constexpr std::uint32_t kStrayRowsBytes = (kFrameTableRows - kFrameHeight) * kFrameWidth;
constexpr std::uint32_t kPicture = 0x00600000;
constexpr std::uint32_t kDestination = 0x02000000;
constexpr std::uint32_t kGuardBytes = 4096;
constexpr std::uint8_t kGuard = 0xA5;

struct Parameters {
  std::uint16_t routine;
  std::uint16_t p[8];
  std::int16_t clip[4];
};

void guard(std::uint32_t address, std::uint32_t count) {
  std::memset(guest_ptr(address), kGuard, count);
}

void check_guard(std::uint32_t address, std::uint32_t count, const char* what) {
  const std::uint8_t* bytes = guest_ptr(address);
  if (std::any_of(bytes, bytes + count, [](std::uint8_t byte) { return byte != kGuard; }))
    fail(what);
}

// Two 16-bit parameters as one 32-bit value, the first the low half.
std::uint32_t wide(std::uint16_t low, std::uint16_t high) {
  return static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
}

std::uint32_t planar_bytes(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  std::uint32_t bytes = 0;
  for (std::int32_t plane = 0; plane < 4; ++plane)
    bytes += static_cast<std::uint32_t>((width + 3 - plane) / 4 * height);
  return bytes;
}

void prepare_frame(const Parameters& in) {
  wr32(kScreenPitch, kFrameWidth);
  wr32(kScreenHeight, kFrameHeight);
  wr32(kScreenSize, kFrameBytes);
  wr32(kScreenFrame, kFrame);
  for (std::uint32_t y = 0; y < kFrameTableRows; ++y)
    wr32(kRowStartTable + 4 * y, y < kFrameHeight ? kFrame + y * kFrameWidth
                                                  : kStrayRows + (y - kFrameHeight) * kFrameWidth);
  guard(kFrame - kGuardBytes, kGuardBytes);
  guard(kFrame + kFrameBytes, kGuardBytes);
  guard(kStrayRows, kStrayRowsBytes);
  guard(kBlitWork.row_steps() + 2 * BlitWork::kRowSteps, 64);
  kBlitClip.x_min().set(in.clip[0]);
  kBlitClip.y_min().set(in.clip[1]);
  kBlitClip.x_max().set(in.clip[2]);
  kBlitClip.y_max().set(in.clip[3]);
  kBlitClip.key_colour().set(13);
  kDrawState.clip_x_min().set(in.clip[0]);
  kDrawState.clip_y_min().set(in.clip[1]);
  kDrawState.clip_x_max().set(in.clip[2]);
  kDrawState.clip_y_max().set(in.clip[3]);
  kDrawState.dash_on().set(static_cast<std::uint8_t>(in.p[7]));
  kDrawState.dash_off().set(static_cast<std::uint8_t>(in.p[7] >> 8));
  packed_test::poke_code_tables();
}

// The bytes that a decoder into memory may write: the Bitmap header and
// width x height pixels.
std::uint32_t bitmap_bytes(std::int32_t width, std::int32_t height) {
  const std::int32_t pixels = width * height;
  return 4 + static_cast<std::uint32_t>(pixels > 0 ? pixels : 0);
}

// Runs the routine; answers the bytes that it may write at kDestination.
std::uint32_t draw(const Parameters& in) {
  const std::uint16_t* p = in.p;
  const auto s = [p](int i) { return static_cast<std::int32_t>(static_cast<std::int16_t>(p[i])); };
  const std::int32_t w = static_cast<std::int8_t>(p[2]);
  const std::int32_t h = static_cast<std::int8_t>(p[3]);
  switch (in.routine % 18) {
    case 0:
      game_call<GameFn::draw_picture>(s(0), s(1), kPicture);
      return 0;
    case 1:
      game_call<GameFn::draw_picture_clipped>(s(0), s(1), kPicture);
      return 0;
    case 2:
      game_call<GameFn::draw_picture_scaled>(s(0), s(1), kPicture, 0u, s(2), s(3), s(4));
      return 0;
    case 3:
      game_call<GameFn::grab_screen_rect>(s(0), s(1), s(2), s(3), kDestination, p[4] & 1u);
      return s(2) > 0 && s(3) > 0 ? static_cast<std::uint32_t>(s(2) * s(3)) : 0;
    case 4:
      game_call<GameFn::grab_planar_rect>(s(0), s(1), s(2), s(3), kDestination);
      return planar_bytes(s(2), s(3));
    case 5:
      game_call<GameFn::draw_planar_picture>(s(0), s(1), kPicture);
      return 0;
    case 6:
      game_call<GameFn::put_pixel_clipped>(wide(p[0], p[1]), wide(p[2], p[3]), 7u);
      return 0;
    case 7:
      game_call<GameFn::draw_vline>(wide(p[0], p[1]), wide(p[2], p[3]), wide(p[4], p[5]), 7u);
      return 0;
    case 8:
      game_call<GameFn::fill_hspan>(wide(p[0], p[1]), wide(p[2], p[3]), wide(p[4], p[5]), 7u);
      return 0;
    case 9:
      game_call<GameFn::draw_line_in_clip>(wide(p[0], p[4]), wide(p[1], p[5]), wide(p[2], p[6]),
                                           wide(p[3], p[6]), 7u);
      return 0;
    case 10:
      wr32(kDestination, wide(p[0], p[4]));
      wr32(kDestination + 4, wide(p[1], p[5]));
      wr32(kDestination + 8, wide(p[2], p[6]));
      wr32(kDestination + 12, wide(p[3], p[6]));
      game_call<GameFn::draw_dashed_line>(kDestination);
      return 16;
    case 11:
      game_call<GameFn::draw_plus_marker>(s(0), s(1), 7u, 8u);
      return 0;
    case 13:
      game_call<GameFn::decode_packed_picture>(w, h, kPicture, kDestination);
      return bitmap_bytes(w, h);
    case 14:
      game_call<GameFn::decode_two_bit_picture>(w, h, kPicture, kDestination);
      return bitmap_bytes(w, h);
    case 15:
      game_call<GameFn::decode_keyed_picture>(w, h, kPicture, kDestination);
      return bitmap_bytes(w, h);
    case 16:
      game_call<GameFn::draw_packed_picture>(s(0), s(1), w, h, kPicture);
      return 0;
    case 17:
      game_call<GameFn::draw_two_bit_picture>(s(0), s(1), w, h, kPicture);
      return 0;
    default:
      // The scaled columns straight from the step tables of the input.
      g_cpu.esi = kPicture;
      g_cpu.eax = kPicture;
      g_cpu.edx = kPicture + p[6];
      g_cpu.ebx = wide(p[0], p[4]);
      g_cpu.edi = wide(p[1], p[5]);
      g_cpu.ebp = wide(p[2], p[7]);
      g_cpu.ecx = static_cast<std::uint32_t>(s(3));
      kBlitWork.source_width().set(static_cast<std::int16_t>(p[7]));
      game_call<GameFn::blit_scaled_columns>();
      return 0;
  }
}

}  // namespace

FUZZ_TARGET(drawing_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  FuzzInput input(data, size);
  Parameters in{};
  in.routine = input.take_u16();
  for (std::uint16_t& parameter : in.p) parameter = input.take_u16();
  for (std::int16_t& edge : in.clip) edge = static_cast<std::int16_t>(input.take_u16());
  const std::span<const std::uint8_t> picture = input.rest();
  guest_copy_in(kPicture, picture.data(), picture.size());
  prepare_frame(in);
  guard(kDestination, 0x10000);

  const std::uint32_t written = draw(in);

  check_guard(kFrame - kGuardBytes, kGuardBytes, "a byte before the frame written");
  check_guard(kFrame + kFrameBytes, kGuardBytes, "a byte after the frame written");
  check_guard(kStrayRows, kStrayRowsBytes, "a row past the height written");
  check_guard(kBlitWork.row_steps() + 2 * BlitWork::kRowSteps, 64,
              "past the row step table written");
  if (written < 0x10000)
    check_guard(kDestination + written, 0x10000 - written, "past the destination written");
  return 0;
}

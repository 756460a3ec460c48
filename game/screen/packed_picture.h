// The game's compressed pictures (PackedPicture): a 4-byte header (parameter
// byte, a byte not examined, 16-bit kind) and the picture's data. Kind 1 is a
// prefix-coded stream of runs, kind 2 a stream of runs behind 2-bit codes,
// kind 3 an alias to a picture a distance before it, kind 4 width x height
// raw pixels with a key colour. Pictures carry no size: callers pass width
// and height. The stream decoders find their actions through code tables of
// the data image, one per decoder.
//
// Every decoder writes only its destination: in memory the Bitmap header and
// the width x height bytes after it, on the frame the rows and columns of the
// frame that the picture covers, however the data runs.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

class PackedPicture : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeaderBytes = 4;
  static constexpr std::uint16_t kPrefixCoded = 1;
  static constexpr std::uint16_t kTwoBitCoded = 2;
  static constexpr std::uint16_t kAlias = 3;
  static constexpr std::uint16_t kKeyedRaw = 4;
  using GuestRecord::GuestRecord;

  // The base colour of kinds 1 and 2, the key colour of kind 4.
  constexpr GuestField<std::uint8_t> parameter() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint16_t> kind() const { return field<std::uint16_t>(2); }
  constexpr std::uint32_t data() const { return address() + kHeaderBytes; }
  // Kind 3: the picture meant starts this far before this header.
  constexpr GuestField<std::uint32_t> alias_distance() const { return field<std::uint32_t>(4); }
  std::uint32_t alias_target() const { return address() - alias_distance().get(); }
};

// Expands a picture into a Bitmap at dst: kind 4 by the keyed copy, kinds 1
// and 2 by their stream decoders, an alias once to a picture of kind 1 or 2;
// anything else writes nothing.
void decode_packed_picture(std::int32_t width, std::int32_t height, std::uint32_t data,
                           std::uint32_t dst);
// Draws a picture of kind 1 or 2 (or an alias to one) onto the frame with
// its top-left pixel at (x, y), leaving the pixels of its base colour and the
// rows from the screen's height on as they are. Marks no rows dirty.
void draw_packed_picture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         std::uint32_t data);
// One kind without looking at the header's kind.
void decode_two_bit_picture(std::int32_t width, std::int32_t height, std::uint32_t data,
                            std::uint32_t dst);
void draw_two_bit_picture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::uint32_t data);
void decode_keyed_picture(std::int32_t width, std::int32_t height, std::uint32_t data,
                          std::uint32_t dst);

// The decoders' loop heads: each continues its decoder from the guest stack
// frame (ebp) and registers that the decoder keeps its state in, and leaves
// through the decoder's epilogue.
void resume_decode_packed_picture();
void resume_decode_two_bit_picture();
void resume_draw_packed_picture();
void resume_draw_two_bit_picture();

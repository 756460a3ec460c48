// The LZW data of one GIF image: variable-width codes packed from the least
// significant bit across data sub-blocks, a dictionary of up to 4096 entries,
// and rows stored plainly or in the four interlace passes.
#include <array>
#include <cstring>

#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "game/pictures/gif_decoder.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kSmallestCodeSize = 2;
constexpr std::int32_t kLargestCodeSize = 8;
constexpr unsigned kWidestCode = 12;
constexpr unsigned kNoCode = 0xFFFF;
constexpr std::uint32_t kSubBlockBytes = 256;
constexpr std::uint16_t kInterlaced = 0x40;
constexpr unsigned kPasses = 4;

// Codes from the data sub-blocks, read one sub-block at a time as the codes
// reach it.
class CodeReader {
 public:
  explicit CodeReader(std::uint32_t block) : block_(block) {}

  // The next code of `width` bits, cut to `mask`; false when the data ended.
  bool read(unsigned width, unsigned mask, unsigned& code) {
    if (bits_used_ == 8 && !step()) return false;
    code = current_;
    const unsigned used = bits_used_ + width;
    if (used <= 8) {
      current_ >>= width;
      bits_used_ = used;
    } else {
      const unsigned started = bits_used_;
      if (!step()) return false;
      code |= current_ << (8 - started);
      if (used <= 16) {
        bits_used_ = used - 8;
      } else {
        if (!step()) return false;
        code |= current_ << (16 - started);
        bits_used_ = used - 16;
      }
      current_ >>= bits_used_;
    }
    code &= mask;
    return true;
  }

 private:
  // Makes the next byte the current one, loading the next sub-block past the
  // end of this one. False when no sub-block follows: the terminator, the
  // stream's end, a failed or short read.
  bool step() {
    if (next_ == end_) {
      const std::int32_t length = picture_next_byte();
      if (length <= 0) return false;
      if (picture_read_bytes(block_, length) < length) return false;
      next_ = 0;
      end_ = static_cast<unsigned>(length);
    }
    current_ = rd8(block_ + next_++);
    bits_used_ = 0;
    return true;
  }

  std::uint32_t block_;
  unsigned next_ = 0, end_ = 0;
  unsigned bits_used_ = 8;  // all used: the first code loads a byte
  unsigned current_ = 0;    // the current byte, shifted right by the bits used
};

// Characters into the line buffer; each full line into its row of the
// pixels, in plain or interlaced order. Lines at rows past the height are
// dropped.
class RowWriter {
 public:
  explicit RowWriter(std::uint32_t image)
      : line_(guest_ptr(kLineBuffer)),
        width_(rd16(image + kImageWidth)),
        height_(rd16(image + kImageHeight)),
        pixels_(rd32(image + kImagePixels)),
        interlaced_((rd16(image + kImageFlags) & kInterlaced) != 0) {
    for (unsigned pass = 0; pass < kPasses; ++pass) {
      increments_[pass] = rd16(kGifPassIncrements + 2 * pass);
      first_rows_[pass] = pass == 0 ? 0 : rd16(kGifPassFirstRows + 2 * pass);
    }
  }

  void put(std::uint8_t c) {
    line_[position_] = c;
    if (position_ + 1 < width_) {
      ++position_;
      return;
    }
    if (row_ < height_) guest_copy_in(pixels_ + row_ * width_, line_, width_);
    next_row();
    position_ = 0;
  }

 private:
  void next_row() {
    if (!interlaced_) {
      ++row_;
      return;
    }
    if (pass_ == kPasses) return;  // past the last pass every line is dropped
    row_ += increments_[pass_];
    if (row_ < height_) return;
    ++pass_;
    row_ = pass_ < kPasses ? first_rows_[pass_] : height_;
  }

  std::uint8_t* line_;
  std::uint32_t width_, height_, pixels_;
  bool interlaced_;
  std::array<std::uint32_t, kPasses> increments_{}, first_rows_{};
  std::uint32_t position_ = 0, row_ = 0;
  unsigned pass_ = 0;
};

std::uint16_t prefix_of(unsigned code) {
  std::uint16_t prefix;
  std::memcpy(&prefix, guest_ptr(kGifPrefixes + 2 * code), sizeof prefix);
  return prefix;
}

void set_prefix(unsigned code, unsigned prefix) {
  const auto value = static_cast<std::uint16_t>(prefix);
  std::memcpy(guest_ptr(kGifPrefixes + 2 * code), &value, sizeof value);
}

}  // namespace

std::uint16_t gif_decode_lzw(std::int32_t code_size, std::uint32_t image) {
  if (code_size < kSmallestCodeSize || code_size > kLargestCodeSize) return kGifBadCodeSize;
  // A line longer than the line buffer cannot be collected.
  if (rd16(image + kImageWidth) > kLineBufferBytes) return kGifDataEnded;
  std::array<unsigned, kWidestCode + 1> masks{};
  for (unsigned width = 0; width <= kWidestCode; ++width)
    masks[width] = rd16(kGifCodeMasks + 2 * width);

  GuestFrame frame(kSubBlockBytes);
  CodeReader codes(frame.address());
  RowWriter rows(image);
  std::uint8_t* const suffixes = guest_ptr(kGifSuffixes);
  std::uint8_t* const stack = guest_ptr(kGifStack);

  const auto size = static_cast<unsigned>(code_size);
  const unsigned clear = 1u << size;
  const unsigned end = clear + 1;
  const unsigned first_free = clear + 2;
  unsigned next_free = first_free;
  unsigned width = size + 1;
  unsigned top = 1u << width;
  unsigned old_code = kNoCode;
  unsigned first_char = kNoCode;

  for (;;) {
    unsigned code = 0;
    if (!codes.read(width, masks[width], code)) return kGifDataEnded;
    if (code == end) return kGifDecoded;
    if (code > next_free) return kGifCodeTooLarge;
    if (code == clear) {
      next_free = first_free;
      width = size + 1;
      top = 1u << width;
      old_code = first_char = kNoCode;
      continue;
    }
    // Unwind the code's string onto the stack, last character first. Every
    // entry's prefix is an older code, so the walk ends within the stack.
    unsigned depth = 0;
    unsigned current = code;
    if (code == next_free) {  // the old code's string and its own first character
      if (old_code == kNoCode) return kGifBadFirstCode;
      stack[depth++] = static_cast<std::uint8_t>(first_char);
      current = old_code;
    }
    while (current >= clear && depth < kGifDictionarySize) {
      stack[depth++] = suffixes[current];
      current = prefix_of(current);
    }
    first_char = current;
    rows.put(static_cast<std::uint8_t>(first_char));
    while (depth > 0) rows.put(stack[--depth]);

    if (next_free < kGifDictionarySize && old_code != kNoCode) {
      suffixes[next_free] = static_cast<std::uint8_t>(first_char);
      set_prefix(next_free, old_code);
      ++next_free;
      if (next_free == top && width < kWidestCode) {
        ++width;
        top <<= 1;
      }
    }
    old_code = code;
  }
}

// The compressed-picture decoders into a Bitmap in memory. Runs are cut at
// the bitmap's end (dst + 4 + width x height), and decoding stops there, so
// a stream whose runs pass the end, or whose data runs out into whatever
// follows it, writes nothing after the bitmap.
#include <algorithm>

#include "game/binding/game_function.h"
#include "game/screen/bitmap.h"
#include "game/screen/guest_runs.h"
#include "game/screen/packed_codes.h"
#include "game/screen/packed_decoder_frames.h"
#include "game/screen/packed_picture.h"

namespace {

enum class MemoryDecodeEnd { finished, left_by_jump };

// Where the next pixel goes and how many the bitmap still takes.
struct MemoryOutput {
  std::uint32_t cursor;
  std::int32_t remaining;

  // Stores the run at the cursor: long runs through fill_run_words, which
  // may store up to 3 bytes after the run, so a run that ends within 3 bytes
  // of the bitmap's end goes through fill_run_exact instead; short runs
  // exactly. The fills return to the decoder's loop head.
  void write(const PixelRun& run, RunStore store, std::uint32_t loop_head) {
    const std::int64_t count = std::min<std::int64_t>(run.length, remaining);
    if (store == RunStore::words) {
      g_cpu.eax = run.colour;
      g_cpu.ecx = static_cast<std::uint32_t>(count);
      g_cpu.edi = cursor;
      if (count + 3 <= remaining)
        game_call_returning_to<GameFn::fill_run_words>(loop_head);
      else
        game_call_returning_to<GameFn::fill_run_exact>(loop_head);
    } else if (count == 1) {
      wr8(cursor, static_cast<std::uint8_t>(run.colour));
    } else {
      fill_guest_run(cursor, static_cast<std::uint8_t>(run.colour),
                     static_cast<std::uint64_t>(count));
    }
    cursor += static_cast<std::uint32_t>(run.length);
    remaining = static_cast<std::int32_t>(remaining - count);
  }
};

// width x height as a 32-bit product.
std::int32_t pixel_count(std::int32_t width, std::int32_t height) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(width) *
                                   static_cast<std::uint32_t>(height));
}

void write_bitmap_header(std::uint32_t dst, std::int32_t width, std::int32_t height) {
  wr16(dst, static_cast<std::uint16_t>(width));
  wr16(dst + 2, static_cast<std::uint16_t>(height));
}

// The kind-1 decoder's state, kept in host variables while it runs.
struct PrefixDecoder {
  BitReader reader;
  MemoryOutput out;
  std::uint32_t current;
  std::uint32_t base;
  std::int32_t width;

  static PrefixDecoder from_frame() {
    const PrefixMemoryFrame frame(g_cpu.ebp);
    return {{frame.accumulator().get(), static_cast<std::int32_t>(frame.count().get()),
             frame.source().get()},
            {g_cpu.edi, static_cast<std::int32_t>(frame.remaining().get())},
            frame.current_colour().get(),
            frame.base_colour().get(),
            static_cast<std::int32_t>(frame.width().get())};
  }
  void to_frame() const {
    const PrefixMemoryFrame frame(g_cpu.ebp);
    frame.accumulator().set(reader.accumulator);
    frame.count().set(static_cast<std::uint32_t>(reader.count));
    frame.source().set(reader.source);
    frame.remaining().set(static_cast<std::uint32_t>(out.remaining));
    frame.current_colour().set(current);
    frame.base_colour().set(base);
    g_cpu.edi = out.cursor;
  }

  static std::uint32_t loop_head() {
    return guest_address_of(GameFn::resume_decode_packed_picture);
  }
  std::uint32_t action() const { return prefix_code_entry(kPrefixMemoryCodes, reader.accumulator); }
  std::optional<DecodedCode> decode(std::uint32_t action) {
    return decode_prefix_code<kPrefixMemoryActions>(action, reader.accumulator, current, base,
                                                    width);
  }
};

// The kind-2 decoder's state.
struct TwoBitDecoder {
  BitReader reader;
  MemoryOutput out;
  std::uint32_t base;

  static TwoBitDecoder from_frame() {
    const TwoBitMemoryFrame frame(g_cpu.ebp);
    return {{g_cpu.esi, static_cast<std::int32_t>(g_cpu.edx), frame.source().get()},
            {g_cpu.edi, static_cast<std::int32_t>(frame.remaining().get())},
            frame.base_colour().get()};
  }
  void to_frame() const {
    const TwoBitMemoryFrame frame(g_cpu.ebp);
    frame.source().set(reader.source);
    frame.remaining().set(static_cast<std::uint32_t>(out.remaining));
    frame.base_colour().set(base);
    g_cpu.esi = reader.accumulator;
    g_cpu.edx = static_cast<std::uint32_t>(reader.count);
    g_cpu.edi = out.cursor;
  }

  static std::uint32_t loop_head() {
    return guest_address_of(GameFn::resume_decode_two_bit_picture);
  }
  std::uint32_t action() const {
    return two_bit_code_entry(kTwoBitMemoryCodes, reader.accumulator);
  }
  std::optional<DecodedCode> decode(std::uint32_t action) const {
    return decode_two_bit_code<kTwoBitMemoryActions>(action, reader.accumulator, base);
  }
};

// Runs a decoder from its loop head, the end test, until the bitmap is full;
// a table entry that is none of its actions leaves through the jump
// dispatcher with the decoder's state in its frame and registers.
template <typename Decoder>
MemoryDecodeEnd run_memory_decoder(Decoder& decoder) {
  while (decoder.out.remaining > 0) {
    decoder.reader.refill();
    const std::uint32_t action = decoder.action();
    const std::optional<DecodedCode> code = decoder.decode(action);
    if (!code) {
      decoder.to_frame();
      leave_by_jump(action);
      return MemoryDecodeEnd::left_by_jump;
    }
    decoder.reader.consume(code->bits);
    // Only a width run of a width below 1 has no pixels; nothing could ever
    // end such a picture.
    if (code->run.length <= 0) break;
    decoder.out.write(code->run, code->store, Decoder::loop_head());
  }
  return MemoryDecodeEnd::finished;
}

template <typename Decoder>
void finish_memory_decode(Decoder& decoder) {
  if (run_memory_decoder(decoder) == MemoryDecodeEnd::finished) leave_decoder_frame();
}

// Runs the kind-1 or kind-2 decoder into memory on a frame of `locals`.
template <std::uint16_t Kind>
void decode_stream(std::uint32_t locals, std::int32_t width, std::int32_t height,
                   std::uint32_t data, std::uint32_t dst) {
  enter_decoder_frame(locals);
  write_bitmap_header(dst, width, height);
  const PackedPicture picture(data);
  const BitReader reader{0, 0, picture.data()};
  const MemoryOutput out{Bitmap(dst).pixels(), pixel_count(width, height)};
  const std::uint32_t base = replicated(picture.parameter().get());
  if constexpr (Kind == PackedPicture::kPrefixCoded) {
    PrefixDecoder decoder{reader, out, 0xFFFFFFFF, base, width};
    finish_memory_decode(decoder);
  } else {
    TwoBitDecoder decoder{reader, out, base};
    finish_memory_decode(decoder);
  }
}

// The keyed raw copy: the header, then every pixel that differs from the
// key colour; nothing more for width x height of 0 or less.
void copy_keyed_picture(std::int32_t width, std::int32_t height, std::uint32_t data,
                        std::uint32_t dst) {
  write_bitmap_header(dst, width, height);
  const std::int32_t pixels = pixel_count(width, height);
  if (pixels <= 0) return;
  const PackedPicture picture(data);
  copy_guest_run_keyed(Bitmap(dst).pixels(), picture.data(), static_cast<std::uint64_t>(pixels),
                       picture.parameter().get());
}

}  // namespace

void decode_packed_picture(std::int32_t width, std::int32_t height, std::uint32_t data,
                           std::uint32_t dst) {
  std::uint16_t kind = PackedPicture(data).kind().get();
  if (kind == PackedPicture::kKeyedRaw) {
    copy_keyed_picture(width, height, data, dst);
    return;
  }
  if (kind == PackedPicture::kAlias) {
    data = PackedPicture(data).alias_target();
    wr32(argument_slot(2), data);
    kind = PackedPicture(data).kind().get();
  }
  if (kind == PackedPicture::kTwoBitCoded)
    decode_stream<PackedPicture::kTwoBitCoded>(kPackedDecodeLocals, width, height, data, dst);
  else if (kind == PackedPicture::kPrefixCoded)
    decode_stream<PackedPicture::kPrefixCoded>(kPackedDecodeLocals, width, height, data, dst);
}

void decode_two_bit_picture(std::int32_t width, std::int32_t height, std::uint32_t data,
                            std::uint32_t dst) {
  decode_stream<PackedPicture::kTwoBitCoded>(kTwoBitDecodeLocals, width, height, data, dst);
}

void decode_keyed_picture(std::int32_t width, std::int32_t height, std::uint32_t data,
                          std::uint32_t dst) {
  copy_keyed_picture(width, height, data, dst);
}

void resume_decode_packed_picture() {
  PrefixDecoder decoder = PrefixDecoder::from_frame();
  finish_memory_decode(decoder);
}

void resume_decode_two_bit_picture() {
  TwoBitDecoder decoder = TwoBitDecoder::from_frame();
  finish_memory_decode(decoder);
}

/*
 * Turns plain arrays of pixels into the bytes of GIF, IFF and PCX files, one growing byte vector
 * at a time. For GIF the pixels pass through the interlace order, the LZW encoder and the
 * sub-block splitter before the image block is complete. IFF data is finished first and wrapped
 * afterwards, as each chunk states its size ahead of its data. PCX needs only a fixed header,
 * packed rows and a palette. GIF and PCX numbers go out low byte first, IFF numbers high byte
 * first. No state outlives a call, so equal input gives equal files.
 */
#include "tests/game/pictures/picture_files.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {

// Bits above the low 16 are dropped; 0x0140 becomes 40 01.
void put_le16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_be16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_be32(Bytes& out, std::uint32_t value) {
  put_be16(out, value >> 16);
  put_be16(out, value & 0xFFFF);
}

// Codes of varying widths, least significant bit first.
class BitPacker {
 public:
  // Fewer than 8 bits wait in pending_ between calls, so a 12-bit code makes at most 19 and fits
  // the 32. With 9-bit codes, 256 writes 00 and leaves a single 1 bit; a following 5 joins above
  // it as 1 | 5 << 1 and writes 0B.
  void put(unsigned code, unsigned width) {
    pending_ |= code << bits_;
    bits_ += width;
    for (; bits_ >= 8; bits_ -= 8, pending_ >>= 8)
      out_.push_back(static_cast<std::uint8_t>(pending_));
  }
  // The last partial byte has zeros above its used bits. Nothing is reset here, so this belongs
  // after the last put.
  Bytes finish() {
    if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(pending_));
    return out_;
  }

 private:
  Bytes out_;
  std::uint32_t pending_ = 0;
  unsigned bits_ = 0;
};

// The packed-field bits of a colour table: its entries are 2 << bits.
unsigned table_size_bits(const Bytes& table) {
  const std::size_t entries = table.size() / 3;
  if (table.size() % 3 != 0 || entries < 2 || entries > 256 || !std::has_single_bit(entries))
    throw std::invalid_argument("a colour table holds 2 to 256 entries, a power of two");
  // 256 entries have 8 trailing zero bits and give 7, as 2 << 7 is 256; 2 entries give 0.
  return static_cast<unsigned>(std::countr_zero(entries)) - 1;
}

}  // namespace

// Greedy matching: `string` is the code of the longest run already in the dictionary, and a code
// goes out only when the next index cannot extend it. With code_size 2 the indices 1 1 1 give the
// codes 4 (clear), 1, 6 and 5 (end), each 3 bits wide, packed as 8C 0B. Code 6 stands for "1 1"
// and was entered just after the 1 went out.
Bytes lzw_encode(const Bytes& indices, int code_size, const LzwOptions& options) {
  constexpr unsigned kDictionarySize = 4096;
  constexpr unsigned kWidestCode = 12;
  const unsigned size = static_cast<unsigned>(code_size);
  const unsigned clear = 1u << size;
  const unsigned end = clear + 1;
  // (prefix code, character) -> code; 0 for none, as no entry has code 0.
  std::vector<std::uint16_t> entries(kDictionarySize * 256, 0);
  unsigned next = clear + 2;
  unsigned emitted = 0;  // codes since the last clear
  BitPacker out;

  // The decoder reads each code with the width that its dictionary, one
  // entry behind this one, has reached.
  const auto width = [&] {
    unsigned bits = size + 1;
    // The first code after a clear adds nothing to the decoder's dictionary, so it has the
    // starting width.
    if (emitted == 0) return bits;
    // After n codes the decoder has added n - 1 entries, which puts its next free code at clear +
    // 1 + n. With code_size 8 that reaches 512 after 255 codes, so the 256th code is the first of
    // 10 bits. The limit of 4096 matches a dictionary that has stopped growing.
    const unsigned decoder_next = std::min(clear + 1 + emitted, kDictionarySize);
    while ((1u << bits) <= decoder_next && bits < kWidestCode) ++bits;
    return bits;
  };
  const auto emit = [&](unsigned code) {
    out.put(code, width());
    ++emitted;
  };
  const auto emit_clear = [&] {
    // The clear code still goes out at the old width, as the decoder learns of the reset only by
    // reading it; the counters are reset afterwards.
    emit(clear);
    emitted = 0;
    std::fill(entries.begin(), entries.end(), 0);
    next = clear + 2;
  };

  if (options.clear_first) emit_clear();
  if (!indices.empty()) {
    unsigned string = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
      const unsigned c = indices[i];
      if (c >= clear) throw std::invalid_argument("a colour index at or above the clear code");
      // A single index is its own code, so prefix and character together address one slot of the
      // table.
      const unsigned found = entries[string * 256 + c];
      if (found != 0) {
        string = found;
        continue;
      }
      emit(string);
      // The new entry is the emitted string plus the index that broke the match. When the
      // dictionary is full and no clear is wanted, neither branch runs and matching goes on with
      // the entries there are.
      if (next < kDictionarySize)
        entries[string * 256 + c] = static_cast<std::uint16_t>(next++);
      else if (options.clear_when_full)
        emit_clear();
      string = c;
    }
    // The loop ends with one string still unwritten. Empty input has none and gives just the
    // optional clear code and the end code.
    emit(string);
  }
  emit(end);
  return out.finish();
}

// `block` must be from 1 to 255: 0 would not advance the loop, and a larger length does not fit
// its byte. 300 bytes at 255 become 255 and its data, 45 and its data, then 0; empty data gives
// the 0 alone.
Bytes gif_sub_blocks(const Bytes& data, std::size_t block) {
  Bytes out;
  for (std::size_t at = 0; at < data.size(); at += block) {
    const std::size_t length = std::min(block, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  out.push_back(0);
  return out;
}

Bytes gif_extension(std::uint8_t label, const Bytes& data, std::size_t block) {
  Bytes out = {'!', label};
  append(out, gif_sub_blocks(data, block));
  return out;
}

// For a height of 10 the passes take rows 0 8, then 4, then 2 6, then 1 3 5 7 9. `pixels` must
// hold at least width * height bytes, as the rows are copied without a check.
Bytes interlaced_rows(const Bytes& pixels, std::size_t width, std::size_t height) {
  constexpr std::size_t kFirstRows[] = {0, 4, 2, 1};
  constexpr std::size_t kIncrements[] = {8, 8, 4, 2};
  Bytes out;
  for (std::size_t pass = 0; pass < 4; ++pass)
    for (std::size_t row = kFirstRows[pass]; row < height; row += kIncrements[pass])
      out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(row * width),
                 pixels.begin() + static_cast<std::ptrdiff_t>((row + 1) * width));
  out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(width * height), pixels.end());
  return out;
}

Bytes build_gif(const GifFile& file) {
  Bytes out;
  append(out, "GIF" + file.version);
  put_le16(out, file.screen_width);
  put_le16(out, file.screen_height);
  const bool global = !file.global_table.empty();
  // 0x80 announces a global table and 0x70 is the colour resolution field, present either way. A
  // table of 256 entries gives 0xF7.
  out.push_back(
      static_cast<std::uint8_t>(global ? 0xF0 | table_size_bits(file.global_table) : 0x70));
  out.push_back(file.background);
  out.push_back(0);  // aspect
  append(out, file.global_table);
  for (const Bytes& extension : file.extensions) append(out, extension);
  for (const GifImage& image : file.images) {
    out.push_back(',');
    put_le16(out, image.left);
    put_le16(out, image.top);
    put_le16(out, image.width);
    put_le16(out, image.height);
    const bool local = !image.local_table.empty();
    // The table flag and its size bits must agree with the table bytes that follow. An interlaced
    // image with 8 local colours gives 0x80 | 2 | 0x40 = 0xC2.
    out.push_back(static_cast<std::uint8_t>(
        (local ? 0x80 | table_size_bits(image.local_table) : 0) | (image.interlaced ? 0x40 : 0)));
    append(out, image.local_table);
    // The decoder derives its clear code and first width from this byte, so it has to be the size
    // given to lzw_encode.
    out.push_back(static_cast<std::uint8_t>(image.code_size));
    // Rows are reordered before compression, as the decoder meets them in stored order.
    const Bytes rows =
        image.interlaced ? interlaced_rows(image.pixels, image.width, image.height) : image.pixels;
    append(out, gif_sub_blocks(lzw_encode(rows, image.code_size, image.lzw), image.sub_block));
  }
  out.push_back(';');
  return out;
}

GifFile single_image_gif(std::uint16_t width, std::uint16_t height, int code_size,
                         const Bytes& pixels) {
  GifFile file;
  file.screen_width = width;
  file.screen_height = height;
  // The table must have a power of two from 2 to 256 entries when the file is built, so code_size
  // runs from 1 to 8.
  file.global_table = test_palette(std::size_t{1} << code_size);
  GifImage image;
  image.width = width;
  image.height = height;
  image.code_size = code_size;
  image.pixels = pixels;
  file.images.push_back(image);
  return file;
}

// `id` has to be four characters long. The size leaves out the pad byte: 3 data bytes state a size
// of 3 but make a chunk of 12 bytes.
Bytes iff_chunk(std::string_view id, const Bytes& data) {
  Bytes out;
  append(out, id);
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  append(out, data);
  if (data.size() % 2 != 0) out.push_back(0);
  return out;
}

Bytes iff_form(std::string_view type, const std::vector<Bytes>& chunks) {
  Bytes body;
  append(body, type);
  for (const Bytes& chunk : chunks) append(body, chunk);
  Bytes out;
  append(out, "FORM");
  // The size counts the four type bytes as well as the chunks, but not "FORM" or itself.
  put_be32(out, static_cast<std::uint32_t>(body.size()));
  append(out, body);
  return out;
}

Bytes bmhd_data(const IlbmPicture& picture) {
  Bytes out;
  put_be16(out, picture.width);
  put_be16(out, picture.height);
  put_be32(out, 0);  // position
  // The mask plane is not counted here; the masking byte announces it.
  out.push_back(picture.planes);
  out.push_back(picture.masking);
  out.push_back(picture.compression);
  out.push_back(0);
  put_be16(out, picture.transparent);
  out.push_back(10);  // aspect
  out.push_back(11);
  put_be16(out, picture.width);  // page
  put_be16(out, picture.height);
  return out;
}

// A control byte of 257 - run announces a repeat, and length - 1 announces literal bytes. 5 5 5 1
// 2 2 becomes FE 05, 00 01, FF 02. Runs of 2 to 128 use 255 down to 129 and literals use 0 to 127,
// so 128 does not occur.
Bytes byte_run1(const Bytes& row) {
  constexpr std::size_t kLongestRun = 128;
  Bytes out;
  std::size_t at = 0;
  while (at < row.size()) {
    std::size_t run = 1;
    while (at + run < row.size() && run < kLongestRun && row[at + run] == row[at]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(row[at]);
      at += run;
      continue;
    }
    // Literal bytes up to the next pair of equal ones.
    std::size_t literal = 1;
    // The first byte is known to have no equal successor, so the scan starts at the second. It
    // stops in front of a pair, which the next round packs as a run; a final byte without a
    // neighbour joins the literals.
    while (at + literal < row.size() && literal < kLongestRun &&
           !(at + literal + 1 < row.size() && row[at + literal] == row[at + literal + 1]))
      ++literal;
    out.push_back(static_cast<std::uint8_t>(literal - 1));
    out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(at),
               row.begin() + static_cast<std::ptrdiff_t>(at + literal));
    at += literal;
  }
  return out;
}

Bytes ilbm_body(const IlbmPicture& picture) {
  const std::size_t width = picture.width;
  const std::size_t plane_bytes = (width + 7) / 8;
  const std::size_t planes = picture.planes + (picture.masking == 1 ? 1u : 0u);
  Bytes out;
  for (std::size_t y = 0; y < picture.height; ++y) {
    const auto pixel = [&](std::size_t x) { return picture.pixels[y * width + x]; };
    // Zeroed bytes leave the padding clear. A chunky picture of width 10 with 8 planes has rows of
    // 2 * 8 = 16 bytes, the last six of them 0.
    Bytes row(plane_bytes * planes, 0);
    for (std::size_t x = 0; x < width; ++x) {
      if (picture.chunky) {
        if (x < row.size()) row[x] = pixel(x);
        continue;
      }
      for (std::size_t p = 0; p < planes; ++p) {
        // The mask plane comes after the picture planes and gets a 1 for every pixel, whatever its
        // index.
        const bool mask_plane = p == picture.planes;
        if (mask_plane || (pixel(x) >> p & 1) != 0)
          row[p * plane_bytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    // Each row is packed by itself, so no run reaches into the next one.
    append(out, picture.compression != 0 ? byte_run1(row) : row);
  }
  return out;
}

Bytes build_ilbm(const IlbmPicture& picture) {
  std::vector<Bytes> chunks = {iff_chunk("BMHD", bmhd_data(picture)),
                               iff_chunk("CMAP", picture.colour_map)};
  if (picture.display_mode) {
    Bytes mode;
    put_be32(mode, *picture.display_mode);
    chunks.push_back(iff_chunk("CAMG", mode));
  }
  chunks.push_back(iff_chunk("BODY", ilbm_body(picture)));
  return iff_form(picture.chunky ? "PBM " : "ILBM", chunks);
}

// Two high bits mark a count and leave six for its value, hence runs of at most 63. A lone byte
// from 0xC0 up would read as a count and needs a count of 1: 05 05 05 C1 07 becomes C3 05 C1 C1
// 07.
Bytes pcx_row(const Bytes& row) {
  constexpr std::size_t kLongestRun = 63;
  Bytes out;
  for (std::size_t at = 0; at < row.size();) {
    std::size_t run = 1;
    while (at + run < row.size() && run < kLongestRun && row[at + run] == row[at]) ++run;
    if (run > 1 || row[at] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
    out.push_back(row[at]);
    at += run;
  }
  return out;
}

Bytes build_pcx(const PcxPicture& picture) {
  const std::size_t bytes_per_line =
      picture.bytes_per_line != 0 ? picture.bytes_per_line : picture.width;
  Bytes out = {10, picture.version, 1, 8};
  put_le16(out, static_cast<std::uint16_t>(picture.xmin));
  put_le16(out, static_cast<std::uint16_t>(picture.ymin));
  // The maxima are inclusive: xmin -5 and width 10 give 4.
  put_le16(out, static_cast<std::uint16_t>(picture.xmin + picture.width - 1));
  put_le16(out, static_cast<std::uint16_t>(picture.ymin + picture.height - 1));
  put_le16(out, 72);
  put_le16(out, 72);
  // 16 bytes are written so far; filling up to 65 puts the plane count at its fixed offset.
  out.resize(65, 0);  // the 16-colour header palette and a reserved byte
  out.push_back(1);   // planes
  put_le16(out, static_cast<unsigned>(bytes_per_line));
  put_le16(out, 1);  // palette kind
  out.resize(128, 0);
  for (std::size_t y = 0; y < picture.height; ++y) {
    Bytes row(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * picture.width),
              picture.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * picture.width));
    // Padding comes before packing, so a run of pixels can continue into equal pad bytes.
    row.resize(bytes_per_line, picture.pad);
    append(out, pcx_row(row));
  }
  if (picture.palette_marker) out.push_back(12);
  append(out, picture.palette);
  return out;
}

// The first byte tells entries apart up to 256 of them; the others wrap, so entry 200 is 200, 55,
// 123.
Bytes test_palette(std::size_t entries) {
  Bytes palette;
  for (std::size_t i = 0; i < entries; ++i) {
    palette.push_back(static_cast<std::uint8_t>(i));
    palette.push_back(static_cast<std::uint8_t>(255 - i));
    palette.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  }
  return palette;
}

Bytes noisy_pixels(std::size_t count, unsigned colours, std::uint32_t seed) {
  Bytes pixels(count);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint8_t& pixel : pixels) {
    state = state * 1103515245u + 12345u;
    // The upper half of the state is used because the low bits of such a generator repeat after
    // short periods. `colours` must not be 0.
    pixel = static_cast<std::uint8_t>((state >> 16) % colours);
  }
  return pixels;
}

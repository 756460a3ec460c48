/*
 * Decodes a movie frame pass by pass into a MovieModel with plain loops and draws decoded planes,
 * to be held against the runtime's results. capture fills a model from guest memory;
 * reference_decode hands it to Reference, which reads the code stream and the tables from the
 * guest but writes to the model alone. first_difference then compares two models. The drawing
 * functions ask RedrawnBlocks which blocks to draw; when states are given, the guest's bank split
 * table must already describe the same frame.
 */
#include "tests/game/movies/reference_decoder.h"

#include <sstream>
#include <stdexcept>
#include <utility>

#include "game/movies/decoder_tables.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_records.h"
#include "game/movies/screen_output.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t movie_top_five(std::uint32_t x) { return x >> 3; }

namespace handler = decoder_handler;

enum class Op {
  range4,
  skip,
  motion,
  raw,
  extended,
  range8,
  long_skip,
  patch,
  override_range4,
  override_copy,
  override_motion,
  override_raw
};

struct Decoded {
  Op op;
  int isometry;  // 0-7 in the order of the 8 x 8 handlers
};

// Turns a handler address from one of the guest's kind tables into an operation and its isometry.
// The map is built on the first call, and at() throws on an address it lacks.
Decoded decoded(std::uint32_t address) {
  static const std::map<std::uint32_t, Decoded> kHandlers = [] {
    std::map<std::uint32_t, Decoded> handlers{{handler::kRange4MirrorX, {Op::range4, 0}},
                                              {handler::kRange4MirrorY, {Op::range4, 1}},
                                              {handler::kRange4Turn, {Op::range4, 2}},
                                              {handler::kRange4Identity, {Op::range4, 7}},
                                              {handler::kSkip, {Op::skip, 0}},
                                              {handler::kMotion, {Op::motion, 0}},
                                              {handler::kRaw, {Op::raw, 0}},
                                              {handler::kExtended, {Op::extended, 0}},
                                              {handler::kLongSkip, {Op::long_skip, 0}},
                                              {handler::kPatch, {Op::patch, 0}},
                                              {handler::kOverrideCopy, {Op::override_copy, 0}},
                                              {handler::kOverrideMotion, {Op::override_motion, 0}},
                                              {handler::kOverrideRaw, {Op::override_raw, 0}}};
    for (int i = 0; i < 8; ++i) handlers[handler::kRange8[i]] = {Op::range8, i};
    // The 4 x 4 overrides have just four isometries; entry 3 of their table is the identity, which
    // is number 7 here.
    const int kFourIsometries[4] = {0, 1, 2, 7};
    for (int i = 0; i < 4; ++i)
      handlers[handler::kOverrideRange4[i]] = {Op::override_range4, kFourIsometries[i]};
    return handlers;
  }();
  return kHandlers.at(address);
}

// (i, j) of output pixel (x, y) in a block whose last index is m.
std::pair<std::uint32_t, std::uint32_t> sample_of(int isometry, std::uint32_t m, std::uint32_t x,
                                                  std::uint32_t y) {
  // i is the column and j the row of the sample. With m = 3, pixel (1, 0) reads (2, 0) under
  // isometry 0 and (3, 1) under isometry 4, which also swaps the axes.
  switch (isometry) {
    case 0: return {m - x, y};
    case 1: return {x, m - y};
    case 2: return {m - x, m - y};
    case 3: return {y, x};
    case 4: return {m - y, x};
    case 5: return {y, m - x};
    case 6: return {m - y, m - x};
    default: return {x, y};
  }
}

std::vector<std::uint8_t> guest_bytes(std::uint32_t address, std::uint32_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::uint32_t i = 0; i < size; ++i) bytes[i] = rd8(address + i);
  return bytes;
}

// Works on the caller's model in place. decode() points out_ and ref_ at the current planes before
// a block is written, and the block methods reach pixels through these two. Plane and state
// accesses use at(), so an index outside a buffer throws.
class Reference {
 public:
  explicit Reference(MovieModel& model) : m_(model) {}

  void decode() {
    const std::uint8_t copy_value = current_movie_output().copy_value().get();
    const std::uint32_t frame = MovieFrameRecord(current_movie_output().frame().get()).data().get();
    // Taken before the swap below: this pass writes the plane that was the output when it began,
    // while the model already names the buffers for the next pass.
    std::uint32_t out[2] = {m_.luma_output, m_.chroma_output};
    std::uint32_t ref[2] = {m_.luma_reference, m_.chroma_reference};
    // Bit 0 or bit 2 makes the buffers change places, so the picture decoded now is the next
    // pass's reference. The entry addresses move; the plane bytes stay under their keys.
    if ((rd8(frame + 4) & 5) != 0) {
      std::swap(m_.luma_output, m_.luma_reference);
      std::swap(m_.chroma_output, m_.chroma_reference);
      m_.buffer_pair ^= 1;
    }
    const std::uint32_t count = rd16(frame + 6);
    // Vectors beyond the count keep their earlier values, and codes can still name them.
    for (std::uint32_t i = 0; i < 2 * count; ++i) m_.vectors[i] = rd8(frame + 8 + i);
    std::uint32_t at = frame + 8 + 2 * count;
    const std::uint32_t planes = rd16(frame_decoder_globals::kPlaneCount);
    // Numbers run on across the planes: 4000 luma blocks (80 x 50), then 2000 chroma blocks. The
    // loop tests for equality, so the runs of a plane must end exactly on its last block.
    std::uint32_t block = 0;
    for (std::uint32_t plane = 0; plane < planes; ++plane) {
      out_ = &m_.planes.at(out[plane]);
      ref_ = &m_.planes.at(ref[plane]);
      const std::uint32_t end = plane == 0 ? 4000 : 6000;
      while (block != end) {
        // Four bytes are read whatever the code's length; each case advances by the bytes its code
        // takes.
        const std::uint32_t code = rd32(at);
        Decoded d = decoded(rd32(kDecoderKindTable + 4 * (code & 7)));
        if (d.op == Op::extended)
          d = decoded(rd32(kDecoderExtendedKindTable + 4 * ((code >> 3) & 15)));
        switch (d.op) {
          case Op::range4:
            // 3 kind bits, 7 bits of brightness table and 14 bits of domain fill the 3 bytes.
            range(block++, 4, d.isometry, (code >> 3) & 127, (code >> 10) & 0x3FFF);
            at += 3;
            break;
          case Op::skip:
            for (std::uint32_t n = ((code >> 3) & 31) + 1; n > 0; --n) skip(block++, copy_value);
            at += 1;
            break;
          case Op::long_skip: {
            const bool wide = (code & 0x80) != 0;
            // The run lengths adjoin: a skip covers 1 to 32 blocks, the short form here 33 to 288,
            // the wide form 289 and more.
            for (std::uint32_t n = wide ? ((code >> 8) & 0xFFFF) + 289 : ((code >> 8) & 0xFF) + 33;
                 n > 0; --n)
              skip(block++, copy_value);
            at += wide ? 3 : 2;
            break;
          }
          case Op::motion: {
            const bool run = (code & 8) != 0;
            const std::int32_t vector = vector_at(2 * ((code >> 4) & 15));
            for (std::uint32_t n = run ? ((code >> 8) & 0xFF) + 2 : 1; n > 0; --n)
              motion(block++, vector);
            at += run ? 2 : 1;
            break;
          }
          case Op::raw:
            raw(block++, at + 1);
            at += 17;
            break;
          case Op::patch: {
            // A patch sets a 2 x 2 square at plane offset p. It leaves the block counter and the
            // states alone, and a block decoded after it at the same place would overwrite it.
            const std::uint32_t p = (code >> 8) & 0xFFFF;
            out_->at(p) = rd8(at + 3);
            out_->at(p + 1) = rd8(at + 4);
            out_->at(p + 320) = rd8(at + 5);
            out_->at(p + 321) = rd8(at + 6);
            at += 7;
            break;
          }
          case Op::range8: {
            range(block, 8, d.isometry, (code >> 8) & 127, (code >> 16) & 0x3FFF);
            const std::uint32_t s = map_index(block);
            // Cleared before the override, which may OR the copy value into one of the four.
            for (const std::uint32_t n : {s, s + 1, s + 80, s + 81}) m_.states.at(n) = 0;
            at += 4;
            // Bit 15 announces an override code right behind these four bytes; bits 30 and 31 pick
            // which of the four 4 x 4 blocks it replaces.
            if ((code & 0x8000) != 0) at = override(block + (code >> 30), at, copy_value);
            block += 4;
            break;
          }
          default: throw std::logic_error("no main-pass handler");
        }
      }
    }
    if (planes != 1) merge();
  }

 private:
  std::uint32_t address(std::uint32_t block) const { return rd32(kBlockAddressTable + 4 * block); }
  std::uint32_t map_index(std::uint32_t block) const {
    return rd32(kBlockMapIndexTable + 4 * block);
  }
  std::int32_t vector_at(std::uint32_t byte) const {
    // Low byte first and signed: bytes C0 FE are 0xFEC0, or -320, one row up.
    return static_cast<std::int16_t>(m_.vectors.at(byte) | m_.vectors.at(byte + 1) << 8);
  }
  std::uint8_t brightness(std::uint32_t table, std::uint8_t pixel) const {
    const DescriptorEntry segment(current_movie_output().brightness().get());
    return rd8(segment.base().get() + 256 * table + pixel);
  }

  // Fills an n x n block from a 2n x 2n area of the reference, taking every second pixel of every
  // second row through a 256-byte brightness table. For n = 4 under isometry 0, output pixel (0,
  // 0) comes from origin + 6.
  void range(std::uint32_t block, std::uint32_t n, int isometry, std::uint32_t table,
             std::uint32_t domain) {
    const std::uint32_t a = address(block);
    const std::uint32_t origin = rd16(kDisplacementTable + 2 * domain);
    for (std::uint32_t y = 0; y < n; ++y)
      for (std::uint32_t x = 0; x < n; ++x) {
        const auto [i, j] = sample_of(isometry, n - 1, x, y);
        out_->at(a + 320 * y + x) = brightness(table, ref_->at(origin + 640 * j + 2 * i));
      }
    if (n == 4) m_.states.at(map_index(block)) = 0;
  }

  // The unsigned sum wraps, so a negative vector steps back from the block's address; the result
  // must still lie in the plane.
  void copy(std::uint32_t block, std::int32_t vector) {
    const std::uint32_t a = address(block);
    for (std::uint32_t y = 0; y < 4; ++y)
      for (std::uint32_t x = 0; x < 4; ++x)
        out_->at(a + 320 * y + x) = ref_->at(static_cast<std::uint32_t>(a + vector + 320 * y + x));
  }

  void skip(std::uint32_t block, std::uint8_t copy_value) {
    std::uint8_t& state = m_.states.at(map_index(block));
    // Bit 1 stands for an output plane that already holds the reference's pixels, so just the
    // state changes. With a copy value of 2, the first skip after a change copies and leaves 2;
    // the next copies nothing and leaves 3.
    if ((state & 2) != 0) {
      state = 3;
    } else {
      state = copy_value;
      copy(block, 0);
    }
  }

  void motion(std::uint32_t block, std::int32_t vector) {
    copy(block, vector);
    m_.states.at(map_index(block)) = 0;
  }

  void raw(std::uint32_t block, std::uint32_t pixels) {
    const std::uint32_t a = address(block);
    for (std::uint32_t i = 0; i < 16; ++i) out_->at(a + 320 * (i / 4) + i % 4) = rd8(pixels + i);
    m_.states.at(map_index(block)) = 0;
  }

  // Replaces one 4 x 4 part of an 8 x 8 block and returns the address behind its own code. It must
  // run after range() has written the larger block, which would otherwise cover it.
  std::uint32_t override(std::uint32_t block, std::uint32_t at, std::uint8_t copy_value) {
    const std::uint32_t code = rd32(at);
    const Decoded d = decoded(rd32(kDecoderOverrideKindTable + 4 * (code & 7)));
    switch (d.op) {
      case Op::override_range4:
        range(block, 4, d.isometry, (code >> 3) & 127, (code >> 10) & 0x3FFF);
        return at + 3;
      case Op::override_copy:
        copy(block, 0);
        m_.states.at(map_index(block)) |= copy_value;
        return at + 1;
      // Here the five bits are the byte offset itself, not an index to double; the state stays 0
      // from the 8 x 8 block.
      case Op::override_motion: copy(block, vector_at((code >> 3) & 31)); return at + 1;
      case Op::override_raw: raw(block, at + 1); return at + 17;
      default: throw std::logic_error("no override handler");
    }
  }

  // A chroma block spans two luma blocks each way. The bits its U and V states share go, shifted
  // up by two, into those four luma states, clear of the bit that skip() tests. For r = 1 and c =
  // 3, chroma states 4083 and 4123 reach luma states 166, 167, 246 and 247; values 3 and 2 add 8.
  void merge() {
    for (std::uint32_t r = 0; r < 25; ++r)
      for (std::uint32_t c = 0; c < 40; ++c) {
        const std::uint8_t u = m_.states.at(4000 + 80 * r + c);
        const std::uint8_t v = m_.states.at(4000 + 80 * r + 40 + c);
        const auto both = static_cast<std::uint8_t>((u & v) << 2);
        const std::uint32_t l = 160 * r + 2 * c;
        for (const std::uint32_t n : {l, l + 1, l + 80, l + 81}) m_.states.at(n) |= both;
      }
  }

  MovieModel& m_;
  std::vector<std::uint8_t>* out_ = nullptr;
  std::vector<std::uint8_t>* ref_ = nullptr;
};

}  // namespace

MovieModel MovieModel::capture() {
  const MovieOutput output = current_movie_output();
  MovieModel model;
  model.luma_output = output.luma_output().get();
  model.luma_reference = output.luma_reference().get();
  model.chroma_output = output.chroma_output().get();
  model.chroma_reference = output.chroma_reference().get();
  model.buffer_pair = output.buffer_pair().get();
  for (const std::uint32_t entry :
       {model.luma_output, model.luma_reference, model.chroma_output, model.chroma_reference}) {
    // An entry of 0 names no plane, so the model keeps none for it.
    if (entry == 0) continue;
    const DescriptorEntry descriptor(entry);
    model.planes[entry] = guest_bytes(descriptor.base().get(), descriptor.size().get());
  }
  model.states = guest_bytes(kBlockStateMap, movie_picture::kBlocks);
  model.vectors = guest_bytes(kMotionVectorTable, 2 * kMotionVectorCapacity);
  return model;
}

// The buffer addresses come first: when they agree, two captured models have planes under the same
// keys and at(entry) finds them. Equal lengths are a precondition, as this model's sizes bound the
// loops.
std::string MovieModel::first_difference(const MovieModel& other) const {
  std::ostringstream out;
  if (luma_output != other.luma_output || luma_reference != other.luma_reference ||
      chroma_output != other.chroma_output || chroma_reference != other.chroma_reference ||
      buffer_pair != other.buffer_pair)
    return "the buffers of the MovieOutput record";
  for (const auto& [entry, bytes] : planes) {
    const auto& theirs = other.planes.at(entry);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] != theirs[i]) {
        out << "plane of entry " << std::hex << entry << std::dec << " at offset " << i << ": "
            << int{bytes[i]} << " against " << int{theirs[i]};
        return out.str();
      }
  }
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i] != other.states[i]) {
      out << "block state " << i << ": " << int{states[i]} << " against " << int{other.states[i]};
      return out.str();
    }
  if (vectors != other.vectors) return "the motion vector table";
  return {};
}

void reference_decode(MovieModel& model) { Reference(model).decode(); }

namespace {

// Whether the screen output redraws block (bx, by): every block without
// `states`, else those whose state says changed and every block of a row
// that a bank end cuts.
class RedrawnBlocks {
 public:
  explicit RedrawnBlocks(const std::vector<std::uint8_t>* states)
      : states_(states), split_(movie_picture::kHeight / 4, false) {
    // Walks the split table from the top: a bank holds some whole block rows and may cut the one
    // after them. Entries of 16, 24 and 8 rows with cuts after the first two mark rows 16 and 41.
    // The last bank has no cut behind it.
    for (std::uint32_t bank = 0, row = 0; bank + 1 < rd16(screen_output_globals::kBankCount);
         ++bank) {
      const BankSplitEntry entry = bank_split_entry(static_cast<std::int32_t>(bank));
      row += entry.block_rows().get();
      if (entry.split_rows().get() != 0 || entry.head_bytes().get() != 0) split_[row++] = true;
    }
  }
  // Takes pixels, not blocks: (5, 9) lies in the block of state 80 * 2 + 1 = 161.
  bool operator()(std::uint32_t x, std::uint32_t y) const {
    return states_ == nullptr || split_[y / 4] || (*states_)[80 * (y / 4) + x / 4] != kBlockUnchanged;
  }

 private:
  const std::vector<std::uint8_t>* states_;
  std::vector<bool> split_;
};

}  // namespace

// `offset` and `pitch` count bytes. A chroma sample serves 2 x 2 pixels; U fills the left 160
// columns of the chroma plane and V the right.
void draw_movie_picture(std::vector<std::uint8_t>& screen, std::uint32_t pitch,
                        std::uint32_t offset, const std::vector<std::uint8_t>& luma,
                        const std::vector<std::uint8_t>& chroma, std::uint32_t map,
                        const std::vector<std::uint8_t>* states) {
  const RedrawnBlocks redrawn(states);
  for (std::uint32_t y = 0; y < movie_picture::kHeight; ++y) {
    for (std::uint32_t x = 0; x < movie_picture::kWidth; ++x) {
      if (!redrawn(x, y)) continue;
      const std::uint32_t yy = luma[320 * y + x];
      const std::uint32_t u = chroma[320 * (y / 2) + x / 2];
      const std::uint32_t v = chroma[320 * (y / 2) + 160 + x / 2];
      // The map index has 15 bits with Y on top: Y = 255 and U = V = 128 give 31 << 10 | 16 << 5 |
      // 16 = 32272. As a 16-bit pixel the same sample is 0x87F0, stored low byte first.
      if (map != 0) {
        screen[offset + pitch * y + x] =
            rd8(map + (movie_top_five(yy) << 10 | movie_top_five(u) << 5 | movie_top_five(v)));
      } else {
        const std::uint32_t pixel = movie_top_five(u) << 11 | (yy >> 2) << 5 | movie_top_five(v);
        screen[offset + pitch * y + 2 * x] = static_cast<std::uint8_t>(pixel);
        screen[offset + pitch * y + 2 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
      }
    }
  }
}

// The shift leaves 0 to 63, so the picture uses up to 64 colours from `first`; the sum wraps at
// 256, so they stay in order for a `first` of at most 192.
void draw_grey_movie_picture(std::vector<std::uint8_t>& screen, std::uint32_t pitch,
                             std::uint32_t offset, const std::vector<std::uint8_t>& luma,
                             std::uint8_t first, const std::vector<std::uint8_t>* states) {
  const RedrawnBlocks redrawn(states);
  for (std::uint32_t y = 0; y < movie_picture::kHeight; ++y)
    for (std::uint32_t x = 0; x < movie_picture::kWidth; ++x)
      if (redrawn(x, y))
        screen[offset + pitch * y + x] = static_cast<std::uint8_t>(first + (luma[320 * y + x] >> 2));
}

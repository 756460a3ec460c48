// The decoder works on host views of its buffers and tables, resolved once
// per frame: the selectors of the planes and of the brightness tables become
// bases, each checked to lie in guest memory with room for every read a code
// can make, and the three kind tables become handler kinds. A code whose
// handler lies outside the decoder (the long skip and the patch among them)
// leaves through the jump dispatcher with the decoder's registers and stack
// frame, and the bound continuations take the same loop up again from them.
//
// Codes come from the user's movie files. The decoder reads nothing beyond
// the chunk data that holds the frame, and a stream that breaks the code
// limits ends the frame's decoding without a write outside the planes, the
// block state map and the motion vector table: a run stops at the plane
// end, a patch outside the plane is dropped, a block whose pixels or states
// would leave the plane or the map ends the decoding, as does a frame with
// more motion vectors than the table holds.
#include "game/movies/frame_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "game/binding/game_function.h"
#include "game/movies/decoder_tables.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/log.h"

std::uint32_t g_movie_frame_chunk_end = 0;

namespace {

namespace picture = movie_picture;
namespace globals = frame_decoder_globals;

constexpr std::uint32_t kPlaneEndLuma = 4 * picture::kLumaBlocks;
constexpr std::uint32_t kPlaneEndChroma = 4 * picture::kBlocks;
constexpr std::uint32_t kVectorsOffset = 8;
constexpr std::uint32_t kVectorCountOffset = 6;
// Every read of a reference plane lies within these bounds of its base: a
// domain offset of up to 65535 plus its 16 x 16 square, a motion vector of
// up to 32768 either way.
constexpr std::uint32_t kReadMarginBelow = 0x8000;
constexpr std::uint32_t kReadMarginAbove = 0x20000;
// The decoder's stack frame: the caller's gs, fs, es, edi, esi, edx, ecx, ebx
// and ebp from esp upwards.
constexpr std::uint32_t kSavedRegisterBytes = 36;

template <typename T>
T load(const std::uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The host bytes of a guest range; a range outside guest memory is fatal.
std::uint8_t* host_range(std::uint32_t address, std::uint64_t below, std::uint64_t bytes,
                         const char* what) {
  if (address < below || std::uint64_t{address} + bytes > (std::uint64_t{1} << 32))
    rt_fatal("movie decoder: the %s at %08x lies outside guest memory", what, address);
  return guest_ptr(address);
}

enum class Kind : std::uint8_t {
  range4,
  skip,
  motion,
  raw,
  extended,
  range8,
  override_range4,
  override_copy,
  override_motion,
  override_raw,
  // An extended-kind entry that extends again would decode the same code
  // forever.
  endless,
  foreign,
};

struct Handler {
  Kind kind = Kind::foreign;
  std::uint8_t isometry = 0;
  std::uint32_t address = 0;
};

// The isometries in the order of the 8 x 8 handlers: which domain sample
// (i, j) output pixel (x, y) takes, m being the block's last index.
constexpr std::array<std::uint8_t, 4> kRange4Isometries{0, 1, 2, 7};

constexpr std::uint32_t isometry_offset(unsigned isometry, std::uint32_t n, std::uint32_t x,
                                        std::uint32_t y) {
  const std::uint32_t m = n - 1;
  std::uint32_t i = x;
  std::uint32_t j = y;
  switch (isometry) {
    case 0: i = m - x, j = y; break;
    case 1: i = x, j = m - y; break;
    case 2: i = m - x, j = m - y; break;
    case 3: i = y, j = x; break;
    case 4: i = m - y, j = x; break;
    case 5: i = y, j = m - x; break;
    case 6: i = m - y, j = m - x; break;
    default: break;
  }
  return 2 * picture::kPitch * j + 2 * i;
}

template <std::uint32_t N, unsigned Isometry>
constexpr std::array<std::uint32_t, N * N> kSampleOffsets = [] {
  std::array<std::uint32_t, N * N> offsets{};
  for (std::uint32_t y = 0; y < N; ++y)
    for (std::uint32_t x = 0; x < N; ++x) offsets[y * N + x] = isometry_offset(Isometry, N, x, y);
  return offsets;
}();

// Row by row: the row's samples through the brightness table, then the
// row's store. Every sample offset is a constant, so the loads of a row
// are independent of one another.
template <std::uint32_t N, unsigned Isometry, std::uint32_t Y, std::size_t... X>
void draw_block_row(std::uint8_t* out, const std::uint8_t* domain, const std::uint8_t* table,
                    std::index_sequence<X...>) {
  constexpr const auto& offsets = kSampleOffsets<N, Isometry>;
  const std::array<std::uint8_t, N> row{table[domain[offsets[Y * N + X]]]...};
  std::memcpy(out + picture::kPitch * Y, row.data(), N);
}

template <std::uint32_t N, unsigned Isometry, std::size_t... Y>
void draw_block_rows(std::uint8_t* out, const std::uint8_t* domain, const std::uint8_t* table,
                     std::index_sequence<Y...>) {
  (draw_block_row<N, Isometry, Y>(out, domain, table, std::make_index_sequence<N>{}), ...);
}

template <std::uint32_t N, unsigned Isometry>
void draw_isometry(std::uint8_t* out, const std::uint8_t* domain, const std::uint8_t* table) {
  draw_block_rows<N, Isometry>(out, domain, table, std::make_index_sequence<N>{});
}

template <std::uint32_t N>
void draw_range_block(unsigned isometry, std::uint8_t* out, const std::uint8_t* domain,
                      const std::uint8_t* table) {
  switch (isometry) {
    case 0: draw_isometry<N, 0>(out, domain, table); break;
    case 1: draw_isometry<N, 1>(out, domain, table); break;
    case 2: draw_isometry<N, 2>(out, domain, table); break;
    case 3: draw_isometry<N, 3>(out, domain, table); break;
    case 4: draw_isometry<N, 4>(out, domain, table); break;
    case 5: draw_isometry<N, 5>(out, domain, table); break;
    case 6: draw_isometry<N, 6>(out, domain, table); break;
    default: draw_isometry<N, 7>(out, domain, table); break;
  }
}

void copy_block(std::uint8_t* out, const std::uint8_t* source) {
  for (std::uint32_t y = 0; y < picture::kBlockSize; ++y)
    std::memcpy(out + picture::kPitch * y, source + picture::kPitch * y, picture::kBlockSize);
}

Handler resolve_handler(std::uint32_t address, bool override_table) {
  using namespace decoder_handler;
  if (override_table) {
    for (std::uint8_t i = 0; i < 4; ++i)
      if (address == kOverrideRange4[i])
        return {Kind::override_range4, kRange4Isometries[i], address};
    if (address == kOverrideCopy) return {Kind::override_copy, 0, address};
    if (address == kOverrideMotion) return {Kind::override_motion, 0, address};
    if (address == kOverrideRaw) return {Kind::override_raw, 0, address};
    return {Kind::foreign, 0, address};
  }
  constexpr std::uint32_t kRange4[4] = {kRange4MirrorX, kRange4MirrorY, kRange4Turn,
                                        kRange4Identity};
  for (std::uint8_t i = 0; i < 4; ++i)
    if (address == kRange4[i]) return {Kind::range4, kRange4Isometries[i], address};
  for (std::uint8_t i = 0; i < 8; ++i)
    if (address == kRange8[i]) return {Kind::range8, i, address};
  if (address == kSkip) return {Kind::skip, 0, address};
  if (address == kMotion) return {Kind::motion, 0, address};
  if (address == kRaw) return {Kind::raw, 0, address};
  if (address == kExtended) return {Kind::extended, 0, address};
  return {Kind::foreign, 0, address};
}

// How a pass of the loop ended.
enum class LoopEnd { frame_done, left_by_jump };

// One frame's decoding from a block and a stream position on.
class FrameDecoding {
 public:
  // The views of the frame's buffers and tables, with es, fs and gs as the
  // decoder loaded them and the plane its globals name.
  FrameDecoding(std::uint32_t position, std::uint32_t block)
      : position_(position), block_(block), end_(g_movie_frame_chunk_end) {
    for (std::uint32_t i = 0; i < kDecoderKinds; ++i) {
      kinds_[i] = resolve_handler(rd32(kDecoderKindTable + 4 * i), false);
      overrides_[i] = resolve_handler(rd32(kDecoderOverrideKindTable + 4 * i), true);
    }
    for (std::uint32_t i = 0; i < kDecoderExtendedKinds; ++i) {
      extended_[i] = resolve_handler(rd32(kDecoderExtendedKindTable + 4 * i), false);
      if (extended_[i].kind == Kind::extended) extended_[i].kind = Kind::endless;
    }
    addresses_ = host_range(kBlockAddressTable, 0, 4 * picture::kBlocks, "block address table");
    map_indexes_ =
        host_range(kBlockMapIndexTable, 0, 4 * picture::kBlocks, "block map index table");
    displacements_ =
        host_range(kDisplacementTable, 0, 2 * kDisplacementEntries, "displacement table");
    states_ = host_range(kBlockStateMap, 0, picture::kBlocks, "block state map");
    vectors_ = host_range(kMotionVectorTable, 0, 2 * kMotionVectorCapacity, "motion vector table");
    brightness_ = host_range(g_cpu.gs_base, 0, kBrightnessSegmentBytes, "brightness segment");
    copy_value_ = rd8(globals::kCopyValue);
    plane_count_ = rd16(globals::kPlaneCount);
    planes_finished_ = rd16(globals::kPlanesFinished);
    take_plane();
    // A continuation entered with a block beyond its plane has nothing left.
    if (block_ > plane_end_) damaged_ = true;
  }

  LoopEnd run() {
    while (true) {
      if (block_ == plane_end_ && !finish_plane()) return LoopEnd::frame_done;
      if (damaged_) return LoopEnd::frame_done;
      const std::uint32_t code = code_at(position_);
      if (position_ >= end_) return LoopEnd::frame_done;
      Handler handler = kinds_[code & 7];
      if (handler.kind == Kind::extended) handler = extended_[(code >> 3) & 15];
      if (!apply(handler, code)) return LoopEnd::left_by_jump;
    }
  }

  // The codes of the two continuations.
  void long_skip(std::uint32_t code) {
    const bool wide = (code & 0x80) != 0;
    const std::uint32_t bytes = wide ? 3 : 2;
    if (!consume(bytes)) return;
    skip_run(wide ? ((code >> 8) & 0xFFFF) + 289 : ((code >> 8) & 0xFF) + 33);
  }
  void patch(std::uint32_t code) {
    const std::uint32_t at = position_;
    if (!consume(7)) return;
    const std::uint32_t offset = (code >> 8) & 0xFFFF;
    if (offset + picture::kPitch + 1 >= plane_bytes_) return;
    const std::uint8_t* pixels = guest_ptr(at + 3);
    std::memcpy(out_ + offset, pixels, 2);
    std::memcpy(out_ + offset + picture::kPitch, pixels + 2, 2);
  }

 private:
  // es and fs hold the current plane's output and reference.
  void take_plane() {
    const bool chroma = planes_finished_ != 0;
    plane_bytes_ = chroma ? picture::kChromaBytes : picture::kLumaBytes;
    plane_end_ = (chroma ? kPlaneEndChroma : kPlaneEndLuma) / 4;
    out_ = host_range(g_cpu.es_base, kReadMarginBelow, kReadMarginAbove, "output plane");
    ref_ = host_range(g_cpu.fs_base, kReadMarginBelow, kReadMarginAbove, "reference plane");
  }

  // False when the frame is done.
  bool finish_plane() {
    wr16(globals::kPlanesFinished, static_cast<std::uint16_t>(++planes_finished_));
    if (planes_finished_ >= plane_count_ || planes_finished_ >= 2) return false;
    wr32(globals::kPlaneEnd, kPlaneEndChroma);
    rt_load_segment(SegmentRegister::es, rd16(globals::kChromaOutputSelector));
    rt_load_segment(SegmentRegister::fs, rd16(globals::kChromaReferenceSelector));
    take_plane();
    return true;
  }

  // The four bytes at `at` as one code; bytes beyond the chunk read as 0.
  std::uint32_t code_at(std::uint32_t at) const {
    if (at >= end_) return 0;
    if (end_ - at >= 4) return load<std::uint32_t>(guest_ptr(at));
    std::uint32_t code = 0;
    for (std::uint32_t i = 0; i < end_ - at; ++i) code |= std::uint32_t{rd8(at + i)} << (8 * i);
    return code;
  }

  // Takes the code's bytes; a code cut short by the chunk's end ends the
  // decoding.
  bool consume(std::uint32_t bytes) {
    if (position_ >= end_ || end_ - position_ < bytes) return !(damaged_ = true);
    position_ += bytes;
    return true;
  }

  // The block's pixels and state; false (and the decoding ends) when an
  // n x n square from it leaves the plane or its states leave the map.
  bool locate(std::uint32_t block, std::uint32_t n, std::uint8_t*& out, std::uint32_t& state) {
    const std::uint32_t address = load<std::uint32_t>(addresses_ + 4 * block);
    state = load<std::uint32_t>(map_indexes_ + 4 * block);
    const std::uint64_t last_state = std::uint64_t{state} + (n == 8 ? picture::kMapPitch + 1 : 0);
    if (std::uint64_t{address} + picture::kPitch * (n - 1) + n > plane_bytes_ ||
        last_state >= picture::kBlocks)
      return !(damaged_ = true);
    out = out_ + address;
    return true;
  }

  std::uint32_t address_of(std::uint32_t block) const {
    return load<std::uint32_t>(addresses_ + 4 * block);
  }

  const std::uint8_t* domain(std::uint32_t index) const {
    return ref_ + load<std::uint16_t>(displacements_ + 2 * index);
  }
  const std::uint8_t* table(std::uint32_t index) const {
    return brightness_ + kBrightnessTableBytes * index;
  }
  std::int32_t vector_at(std::uint32_t byte_offset) const {
    return load<std::int16_t>(vectors_ + byte_offset);
  }

  // Runs the handler on the code at the stream position; false when it
  // left through the jump dispatcher.
  bool apply(const Handler& handler, std::uint32_t code) {
    switch (handler.kind) {
      case Kind::range4: range4(handler.isometry, code, block_++); break;
      case Kind::skip:
        if (consume(1)) skip_run(((code >> 3) & 31) + 1);
        break;
      case Kind::motion: motion_run(code); break;
      case Kind::raw: raw(block_++); break;
      case Kind::range8: return range8(handler.isometry, code);
      case Kind::foreign: return leave(handler.address, code, block_);
      default: damaged_ = true; break;
    }
    return true;
  }

  // The blocks of a run, stopped at the plane end.
  std::uint32_t run_length(std::uint32_t blocks) const {
    return std::min(blocks, plane_end_ - block_);
  }

  void skip_run(std::uint32_t blocks) {
    for (std::uint32_t n = run_length(blocks); n > 0; --n, ++block_) {
      std::uint8_t* out;
      std::uint32_t state;
      if (!locate(block_, picture::kBlockSize, out, state)) return;
      if ((states_[state] & 2) != 0) {
        states_[state] = 3;
      } else {
        states_[state] = copy_value_;
        copy_block(out, ref_ + address_of(block_));
      }
    }
  }

  void motion_copy(std::uint32_t block, std::int32_t vector) {
    std::uint8_t* out;
    std::uint32_t state;
    if (!locate(block, picture::kBlockSize, out, state)) return;
    copy_block(out, ref_ + address_of(block) + vector);
    states_[state] = 0;
  }

  void motion_run(std::uint32_t code) {
    const bool run = (code & 8) != 0;
    if (!consume(run ? 2 : 1)) return;
    const std::int32_t vector = vector_at(2 * ((code >> 4) & 15));
    for (std::uint32_t n = run_length(run ? ((code >> 8) & 0xFF) + 2 : 1); n > 0 && !damaged_; --n)
      motion_copy(block_++, vector);
  }

  void range4(unsigned isometry, std::uint32_t code, std::uint32_t block) {
    std::uint8_t* out;
    std::uint32_t state;
    if (!consume(3) || !locate(block, picture::kBlockSize, out, state)) return;
    draw_range_block<4>(isometry, out, domain((code >> 10) & 0x3FFF), table((code >> 3) & 127));
    states_[state] = 0;
  }

  void raw(std::uint32_t block) {
    std::uint8_t* out;
    std::uint32_t state;
    const std::uint32_t at = position_ + 1;
    if (!consume(17) || !locate(block, picture::kBlockSize, out, state)) return;
    for (std::uint32_t y = 0; y < picture::kBlockSize; ++y)
      std::memcpy(out + picture::kPitch * y, guest_ptr(at + picture::kBlockSize * y),
                  picture::kBlockSize);
    states_[state] = 0;
  }

  // False when the override code left through the jump dispatcher.
  bool range8(unsigned isometry, std::uint32_t code) {
    std::uint8_t* out;
    std::uint32_t state;
    if (!consume(4) || !locate(block_, 2 * picture::kBlockSize, out, state)) return true;
    draw_range_block<8>(isometry, out, domain((code >> 16) & 0x3FFF), table((code >> 8) & 127));
    for (const std::uint32_t neighbour : {0u, 1u, picture::kMapPitch, picture::kMapPitch + 1})
      states_[state + neighbour] = 0;
    const bool overridden = (code & 0x8000) != 0;
    wr8(globals::kOverrideFlag, overridden ? 1 : 0);
    if (!overridden) {
      advance_group(block_);
      return true;
    }
    const std::uint32_t place = code >> 30;
    wr8(globals::kOverridePlace, static_cast<std::uint8_t>(4 * place));
    const std::uint32_t group = block_;
    const std::uint32_t override_code = code_at(position_);
    if (position_ >= end_) {
      damaged_ = true;
      return true;
    }
    const Handler& handler = overrides_[override_code & 7];
    const std::uint32_t chosen = group + place;
    if (chosen >= plane_end_) {
      damaged_ = true;
      return true;
    }
    switch (handler.kind) {
      case Kind::override_range4: range4(handler.isometry, override_code, chosen); break;
      case Kind::override_copy: override_copy(chosen); break;
      case Kind::override_motion:
        if (consume(1)) motion_copy(chosen, vector_at((override_code >> 3) & 31));
        break;
      case Kind::override_raw: raw(chosen); break;
      default: return leave(handler.address, override_code, chosen);
    }
    advance_group(group);
    return true;
  }

  void override_copy(std::uint32_t block) {
    std::uint8_t* out;
    std::uint32_t state;
    if (!consume(1) || !locate(block, picture::kBlockSize, out, state)) return;
    copy_block(out, ref_ + address_of(block));
    states_[state] |= copy_value_;
  }

  // A group that runs over the plane end stops there.
  void advance_group(std::uint32_t group) { block_ = group + std::min(4u, plane_end_ - group); }

  // Continues at a handler outside the decoder with the decoder's registers.
  bool leave(std::uint32_t address, std::uint32_t code, std::uint32_t block) {
    g_cpu.ecx = code;
    g_cpu.edx = position_;
    g_cpu.edi = 4 * block;
    leave_by_jump(address);
    return false;
  }

  std::array<Handler, kDecoderKinds> kinds_;
  std::array<Handler, kDecoderExtendedKinds> extended_;
  std::array<Handler, kDecoderKinds> overrides_;
  const std::uint8_t* addresses_;
  const std::uint8_t* map_indexes_;
  const std::uint8_t* displacements_;
  std::uint8_t* states_;
  const std::uint8_t* vectors_;
  const std::uint8_t* brightness_;
  std::uint8_t* out_ = nullptr;
  const std::uint8_t* ref_ = nullptr;
  std::uint32_t plane_bytes_ = 0;
  std::uint32_t plane_end_ = 0;
  std::uint32_t position_;
  std::uint32_t block_;
  std::uint32_t end_;
  std::uint8_t copy_value_;
  std::uint32_t plane_count_;
  std::uint32_t planes_finished_;
  bool damaged_ = false;
};

// The frame's end: the chroma states merged into the luma states, the
// caller's segment and general registers back from the stack frame, eax 0.
std::uint32_t finish_frame() {
  if (rd16(globals::kPlaneCount) != 1) {
    const std::uint32_t rows = rd8(globals::kChromaBlockRows);
    const std::uint32_t columns = rd8(globals::kChromaBlockColumns);
    const std::uint32_t pitch = rd8(globals::kLumaMapPitch);
    const std::uint32_t chroma = kBlockStateMap + rd16(globals::kFirstChromaBlock);
    for (std::uint32_t r = 0; r < rows; ++r)
      for (std::uint32_t c = 0; c < columns; ++c) {
        const std::uint8_t u = rd8(chroma + 2 * columns * r + c);
        const std::uint8_t v = rd8(chroma + 2 * columns * r + columns + c);
        const auto both = static_cast<std::uint8_t>((u & v) << 2);
        const std::uint32_t luma = kBlockStateMap + (2 * columns + pitch) * r + 2 * c;
        for (const std::uint32_t at : {luma, luma + 1, luma + pitch, luma + pitch + 1})
          wr8(at, rd8(at) | both);
      }
  }
  const std::uint32_t frame = g_cpu.esp;
  rt_load_segment(SegmentRegister::gs, static_cast<std::uint16_t>(rd32(frame)));
  rt_load_segment(SegmentRegister::fs, static_cast<std::uint16_t>(rd32(frame + 4)));
  rt_load_segment(SegmentRegister::es, static_cast<std::uint16_t>(rd32(frame + 8)));
  g_cpu.edi = rd32(frame + 12);
  g_cpu.esi = rd32(frame + 16);
  g_cpu.edx = rd32(frame + 20);
  g_cpu.ecx = rd32(frame + 24);
  g_cpu.ebx = rd32(frame + 28);
  g_cpu.ebp = rd32(frame + 32);
  g_cpu.esp = frame + kSavedRegisterBytes;
  return 0;
}

// Runs the loop to the frame's end, unless a handler outside the decoder
// takes the frame over.
std::uint32_t run_to_end(FrameDecoding& decoding) {
  if (decoding.run() == LoopEnd::left_by_jump) return 0;
  return finish_frame();
}

void save_caller_registers() {
  g_cpu.esp -= kSavedRegisterBytes;
  const std::uint32_t frame = g_cpu.esp;
  wr32(frame, g_cpu.gs);
  wr32(frame + 4, g_cpu.fs);
  wr32(frame + 8, g_cpu.es);
  wr32(frame + 12, g_cpu.edi);
  wr32(frame + 16, g_cpu.esi);
  wr32(frame + 20, g_cpu.edx);
  wr32(frame + 24, g_cpu.ecx);
  wr32(frame + 28, g_cpu.ebx);
  wr32(frame + 32, g_cpu.ebp);
}

// The frame start: the copy value, the buffers of this frame, the exchange
// for the next one, the segments, the motion vectors; the code stream's
// start, or 0 when the frame brings more vectors than the table holds.
std::uint32_t start_frame() {
  const MovieOutput output = current_movie_output();
  wr8(globals::kCopyValue, output.copy_value().get());
  const std::uint32_t frame = MovieFrameRecord(output.frame().get()).data().get();
  const std::uint32_t luma_output = output.luma_output().get();
  const std::uint32_t luma_reference = output.luma_reference().get();
  wr32(globals::kLumaOutputEntry, luma_output);
  wr32(globals::kChromaOutputEntry, output.chroma_output().get());
  wr16(globals::kChromaOutputSelector,
       DescriptorEntry(output.chroma_output().get()).selector().get());
  wr16(globals::kChromaReferenceSelector,
       DescriptorEntry(output.chroma_reference().get()).selector().get());

  const std::uint32_t end = g_movie_frame_chunk_end;
  const auto within = [end, frame](std::uint32_t offset, std::uint32_t bytes) {
    return std::uint64_t{frame} + offset + bytes <= end;
  };
  const std::uint8_t flags = within(movie_frame_flags::kOffset, 1) ? rd8(frame + 4) : 0;
  if ((flags & (movie_frame_flags::kKeyFrame | movie_frame_flags::kDecodeWhenSkipping)) != 0) {
    output.luma_output().set(luma_reference);
    output.luma_reference().set(luma_output);
    const std::uint32_t chroma_output = output.chroma_output().get();
    output.chroma_output().set(output.chroma_reference().get());
    output.chroma_reference().set(chroma_output);
    output.buffer_pair().set(output.buffer_pair().get() ^ MovieOutput::kSecondBufferPair);
  }
  rt_load_segment(SegmentRegister::es, DescriptorEntry(luma_output).selector().get());
  rt_load_segment(SegmentRegister::fs, DescriptorEntry(luma_reference).selector().get());
  rt_load_segment(SegmentRegister::gs, DescriptorEntry(output.brightness().get()).selector().get());

  const std::uint32_t count = within(kVectorCountOffset, 2) ? rd16(frame + kVectorCountOffset) : 0;
  const std::uint32_t copied = std::min(count, kMotionVectorCapacity);
  std::uint32_t stream = frame + kVectorsOffset;
  if (copied != 0 && within(kVectorsOffset, 2 * copied)) {
    guest_copy_in(kMotionVectorTable, guest_ptr(stream), 2 * copied);
    stream += 2 * copied;
  } else if (copied != 0) {
    stream = end;
  }
  wr32(globals::kPlaneEnd, kPlaneEndLuma);
  wr16(globals::kPlanesFinished, 0);
  return count > kMotionVectorCapacity ? end : stream;
}

// A continuation's loop, rebuilt from the decoder's registers.
FrameDecoding resumed_decoding() { return FrameDecoding(g_cpu.edx, g_cpu.edi / 4); }

}  // namespace

std::uint32_t movie_decode_frame() {
  save_caller_registers();
  const std::uint32_t stream = start_frame();
  FrameDecoding decoding(stream, 0);
  return run_to_end(decoding);
}

std::uint32_t movie_decode_long_skip() {
  const std::uint32_t code = g_cpu.ecx;
  FrameDecoding decoding = resumed_decoding();
  decoding.long_skip(code);
  return run_to_end(decoding);
}

std::uint32_t movie_decode_patch() {
  const std::uint32_t code = g_cpu.ecx;
  FrameDecoding decoding = resumed_decoding();
  decoding.patch(code);
  return run_to_end(decoding);
}

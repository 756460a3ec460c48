/*
 * Loads colours into the DAC and builds the table that turns a 15-bit colour word into a palette
 * index. init_colour_words has to run before build_inverse_colour_map, which takes the fixed range
 * and the size of the loaded range from the guest fields written there. The build works on a host
 * copy: palette colours are seeded in a cube of cells, their neighbours are claimed, and the
 * claimed cells grow outwards until they meet. The finished map and the queue are copied to guest
 * memory at the end.
 */
#include "game/movies/colour_map.h"

#include <array>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/screen/pc_interrupts.h"
#include "game/shell/palette.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/io_ports.h"

namespace {

// Marks a cell that nobody has claimed, which is why palette index 255 cannot be a seed.
constexpr std::uint8_t kFreeCell = 0xFF;
// Anything but 0xFF would stop the growth. fill_faces replaces the wall cells, so this value does
// not stay in the map.
constexpr std::uint8_t kWallCell = 0;
// The map's cube: 32 values of each field; the luma field T on top.
constexpr std::int32_t kSide = 32;
// Also serves as the mask of a 5-bit field, 31 being 0x1F.
constexpr std::int32_t kLast = kSide - 1;
constexpr std::int32_t kTStep = kSide * kSide;
constexpr std::int32_t kMStep = kSide;
// A palette index that seeds a cell: 255 would read as a free cell.
constexpr std::uint32_t kFirstUnseeded = 255;

struct Step {
  std::int32_t t, m, l;
};

// These neighbours differ from the seed in one field, the edge ones in two and the corner ones in
// three. The stages use them in that order, nearest first.
constexpr std::array<Step, 6> kFaceSteps{
    {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}}};
constexpr std::array<Step, 12> kEdgeSteps{{{-1, -1, 0},
                                           {1, -1, 0},
                                           {0, -1, -1},
                                           {0, -1, 1},
                                           {-1, 1, 0},
                                           {1, 1, 0},
                                           {0, 1, -1},
                                           {0, 1, 1},
                                           {-1, 0, -1},
                                           {-1, 0, 1},
                                           {1, 0, -1},
                                           {1, 0, 1}}};
constexpr std::array<Step, 8> kCornerSteps{{{-1, -1, -1},
                                            {-1, -1, 1},
                                            {1, -1, -1},
                                            {1, -1, 1},
                                            {-1, 1, -1},
                                            {-1, 1, 1},
                                            {1, 1, -1},
                                            {1, 1, 1}}};

// Cells are laid out like colour words, so a word serves directly as a cell number: t 1, m 2, l 3
// gives 1024 + 64 + 3 = 1091.
constexpr std::int32_t cell_of(std::int32_t t, std::int32_t m, std::int32_t l) {
  return t * kTStep + m * kMStep + l;
}

// The bytes lie as red, green, blue, and each loses its lowest bit. Red 10, green 20, blue 31
// become 5, 10 and 15, so the word is 10240 + 160 + 15 = 10415.
std::uint16_t word_of_triple(std::uint32_t triple) {
  return colour_word(rd8(triple), rd8(triple + 1), rd8(triple + 2));
}

// The map as it is built, with the queue of cells to grow from.
class ColourMapBuild {
 public:
  ColourMapBuild() { map_.fill(kFreeCell); }

  // The border counts as taken, so a queued cell lies between 1 and 30 on each axis and its six
  // neighbours need no range check.
  void build_walls() {
    for (std::int32_t i = 0; i < kTStep; ++i) map_[i] = kWallCell;
    for (std::int32_t i = 0; i < kTStep; ++i) map_[kLast * kTStep + i] = kWallCell;
    for (std::int32_t t = 0; t < kSide; ++t)
      for (std::int32_t l = 0; l < kSide; ++l) map_[cell_of(t, 0, l)] = kWallCell;
    for (std::int32_t t = 0; t < kSide; ++t)
      for (std::int32_t l = 0; l < kSide; ++l) map_[cell_of(t, kLast, l)] = kWallCell;
    for (std::int32_t cell = 0; cell < kTStep * kSide; cell += kSide) map_[cell] = kWallCell;
    for (std::int32_t cell = kLast; cell < kTStep * kSide; cell += kSide) map_[cell] = kWallCell;
  }

  // Runs after the walls and may replace one. Of two indexes with the same word, the later keeps
  // the cell. The seed itself is not queued; growth starts from the cells claimed around it.
  void seed(std::uint16_t word, std::uint32_t index) {
    map_[word] = static_cast<std::uint8_t>(index);
  }

  // Claims the free neighbours inside the cube of the seed at `word`.
  template <std::size_t N>
  void claim(std::uint16_t word, std::uint32_t index, const std::array<Step, N>& steps) {
    const std::int32_t t = word >> 10;
    const std::int32_t m = (word >> 5) & kLast;
    const std::int32_t l = word & kLast;
    for (const Step& step : steps) {
      const std::int32_t nt = t + step.t;
      const std::int32_t nm = m + step.m;
      const std::int32_t nl = l + step.l;
      // Without this test a step off one side would land in another row: l 32 in row m 5 is the
      // same cell as l 0 in row m 6.
      if (nt < 0 || nt > kLast || nm < 0 || nm > kLast || nl < 0 || nl > kLast) continue;
      take(cell_of(nt, nm, nl), static_cast<std::uint8_t>(index));
    }
  }

  // Grows every claimed region through the free face neighbours; the walls
  // keep the growth inside the cube.
  void grow() {
    // The size is read anew on each pass because take appends while the queue is walked. Cells are
    // served in the order they were claimed, so the regions spread step by step and the first to
    // reach a cell keeps it.
    for (std::size_t read = 0; read < queue_.size(); ++read) {
      const std::int32_t cell = queue_[read];
      const std::uint8_t value = map_[cell];
      for (const std::int32_t step : {-kMStep, kMStep, -kTStep, kTStep, -1, 1})
        take(cell + step, value);
    }
  }

  // The faces take the values of the cells inside them.
  void fill_faces() {
    // The order of the three axes carries inner values into the edges and corners. For cell (0, 0,
    // 0), the first pass copies (1, 1, 1) to (0, 1, 1), the second copies that to (0, 0, 1), and
    // the third copies that to (0, 0, 0).
    for (std::int32_t i = 0; i < kTStep; ++i) map_[i] = map_[kTStep + i];
    for (std::int32_t i = 0; i < kTStep; ++i)
      map_[kLast * kTStep + i] = map_[(kLast - 1) * kTStep + i];
    for (std::int32_t t = 0; t < kSide; ++t)
      for (std::int32_t l = 0; l < kSide; ++l) map_[cell_of(t, 0, l)] = map_[cell_of(t, 1, l)];
    for (std::int32_t t = 0; t < kSide; ++t)
      for (std::int32_t l = 0; l < kSide; ++l)
        map_[cell_of(t, kLast, l)] = map_[cell_of(t, kLast - 1, l)];
    for (std::int32_t cell = 0; cell < kTStep * kSide; cell += kSide) map_[cell] = map_[cell + 1];
    for (std::int32_t cell = kLast; cell < kTStep * kSide; cell += kSide)
      map_[cell] = map_[cell - 1];
  }

  void store(std::uint32_t map_address, std::uint32_t queue_address) const {
    guest_copy_in(map_address, map_.data(), map_.size());
    // Only the 30 * 30 * 30 = 27000 inner cells can be queued, so at most 54000 bytes are written
    // here.
    guest_copy_in(queue_address, queue_.data(), 2 * queue_.size());
  }

 private:
  void take(std::int32_t cell, std::uint8_t value) {
    if (map_[cell] != kFreeCell) return;
    map_[cell] = value;
    queue_.push_back(static_cast<std::uint16_t>(cell));
  }

  std::array<std::uint8_t, kColourMapBytes> map_;
  std::vector<std::uint16_t> queue_;
};

// The palette indexes [first, end) that take part in the map.
struct SeedRange {
  std::uint32_t first, end;
};

template <std::size_t N>
void claim_stage(ColourMapBuild& build, const std::array<SeedRange, 2>& ranges,
                 const std::array<Step, N>& steps) {
  for (const SeedRange& range : ranges) {
    // The field keeps the end of the range walked last. The words below come from the table, so
    // both ranges must be stored there before the first stage.
    wr32(colour_layout::kWalkEnd, range.end);
    for (std::uint32_t index = range.first; index < range.end && index < kFirstUnseeded; ++index)
      build.claim(rd16(kColourWordTable + 2 * index), index, steps);
  }
}

}  // namespace

void dac_upload(std::uint32_t triples, std::uint32_t first, std::uint32_t count) {
  // The DAC moves to the next index after every third data byte, so the index is written once and
  // the bytes must follow as whole triples.
  port_out(kDacWriteIndex, static_cast<std::uint8_t>(first));
  for (std::uint32_t i = 0; i < 3 * count; ++i) port_out(kDacData, rd8(triples + i));
}

void init_colour_words(std::uint32_t palette, std::uint32_t fixed_count, std::uint32_t range_size,
                       std::uint32_t first) {
  wr32(colour_layout::kFixedSource, palette);
  wr32(colour_layout::kFixedCount, fixed_count);
  wr32(colour_layout::kRangeSize, range_size);
  wr32(colour_layout::kFixedFirst, first);
  // The source begins with the first fixed colour, not with index 0: when `first` is 16, index 18
  // is read from byte 6.
  for (std::uint32_t index = first; index < first + fixed_count && index < kPaletteEntries; ++index)
    wr16(kColourWordTable + 2 * index, word_of_triple(palette + 3 * (index - first)));
}

std::uint32_t build_inverse_colour_map(std::uint32_t triples, std::uint32_t first) {
  wr32(colour_layout::kLoadedSource, triples);
  wr32(colour_layout::kLoadedFirst, first);
  const MovieOutput output = current_movie_output();
  const std::uint16_t saved_es = g_cpu.es;
  // Loading the selector makes es_base the map's address; the caller's ES is put back before the
  // return.
  rt_load_segment(SegmentRegister::es, DescriptorEntry(output.colour_map().get()).selector().get());
  const std::uint32_t map_address = g_cpu.es_base;
  // The queue is written over the start of the luma output buffer, so that buffer's contents do
  // not survive the build.
  const std::uint32_t queue = DescriptorEntry(output.luma_output().get()).base().get();
  wr32(colour_layout::kQueue, queue);

  ColourMapBuild build;
  build.build_walls();
  const std::uint32_t fixed_first = rd32(colour_layout::kFixedFirst);
  const std::uint32_t fixed_end = fixed_first + rd32(colour_layout::kFixedCount);
  wr32(colour_layout::kFixedEnd, fixed_end);
  for (std::uint32_t index = fixed_first; index < fixed_end && index < kFirstUnseeded; ++index)
    build.seed(rd16(kColourWordTable + 2 * index), index);
  // The number of loaded colours is the one init_colour_words stored, not an argument.
  const std::uint32_t loaded_end = first + rd32(colour_layout::kRangeSize);
  wr32(colour_layout::kLoadedEnd, loaded_end);
  // Seeded after the fixed colours, so a loaded colour wins a word that both have.
  for (std::uint32_t index = first; index < loaded_end && index < kFirstUnseeded; ++index) {
    const std::uint16_t word = word_of_triple(triples + 3 * (index - first));
    build.seed(word, index);
    wr16(kColourWordTable + 2 * index, word);
  }

  // The fixed range comes first, so in a stage it wins a free neighbour that both ranges want.
  // Each stage covers both ranges before the next one starts.
  const std::array<SeedRange, 2> ranges{{{fixed_first, fixed_end}, {first, loaded_end}}};
  claim_stage(build, ranges, kFaceSteps);
  claim_stage(build, ranges, kEdgeSteps);
  claim_stage(build, ranges, kCornerSteps);
  build.grow();
  build.fill_faces();
  build.store(map_address, queue);
  rt_load_segment(SegmentRegister::es, saved_es);
  return 0;
}

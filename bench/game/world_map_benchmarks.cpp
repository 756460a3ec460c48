// The grid map of a full world while the view turns: 512 cells of two
// systems each, every one a map item shown as a dot, ring or plus mark, the
// grid box, the cursor cell's cube and the route, drawn by
// `world_draw_grid_map` through the real map viewer, wire drawers and line
// primitives into the frame. Text and the sound service are stand-ins that do
// nothing, and allocation a bump heap. The reference is a memset of the
// whole 640 x 480 frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/frame_share_main.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/map_viewer_data.h"
#include "tests/game/support/world_entry_builder.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kBenchTables = 0x01000000;
constexpr std::uint32_t kBenchItems = 0x01800000;
constexpr std::uint32_t kBenchImage = 0x01900000;
constexpr std::uint32_t kBenchPictureArray = 0x01A00000;
constexpr std::uint32_t kBenchBundle = 0x01A10000;
constexpr std::uint32_t kBenchPictures = 0x01A20000;
constexpr std::uint32_t kBenchHeap = 0x02000000;
constexpr std::int32_t kBenchPictureCount = 100;
constexpr std::int32_t kSystemsPerCell = 2;

std::uint32_t g_heap_top = kBenchHeap;

// Rounds each size up to a multiple of 16, so blocks stay 16-byte aligned: 20 bytes move the top
// by 32. There is no upper limit, and the memory is not cleared, so a block may hold bytes from an
// earlier redraw.
std::uint32_t bench_alloc(std::uint32_t size) {
  const std::uint32_t block = g_heap_top;
  g_heap_top += (size + 15) & ~15u;
  return block;
}
// Reports success but releases nothing; space comes back only when the benchmark loop resets the
// heap top.
std::uint8_t bench_free(std::uint32_t) { return 1; }
void bench_nothing() {}
std::uint32_t bench_text_nothing(std::uint32_t, std::uint32_t) { return 0; }
std::uint32_t bench_draw_text(std::int32_t, std::int32_t, std::uint32_t) { return 0; }
// Every text measures 24, whatever it says, so any layout that depends on text width stays the
// same from frame to frame.
std::uint32_t bench_measure(std::uint32_t, std::uint32_t) { return 24; }

constexpr std::array kBenchStandIns = {
    GameBinding{GameFn::mem_alloc, &game_function<&bench_alloc>},
    GameBinding{GameFn::mem_free, &game_function<&bench_free>},
    GameBinding{GameFn::sound_service, &game_function<&bench_nothing>},
    GameBinding{GameFn::save_text_state, &game_function<&bench_nothing>},
    GameBinding{GameFn::restore_text_state, &game_function<&bench_nothing>},
    GameBinding{GameFn::select_font, &game_function<&bench_text_nothing>},
    GameBinding{GameFn::set_text_colours, &game_function<&bench_text_nothing>},
    GameBinding{GameFn::measure_text, &game_function<&bench_measure>},
    GameBinding{GameFn::draw_text, &game_function<&bench_draw_text>},
};

void poke_viewer_data() {
  poke_map_viewer_data(24.0f, 0.0f, 0.0f);
  const std::array<std::uint32_t, 4> clip = {10, 19, 387, 341};
  for (std::uint32_t i = 0; i < 4; ++i) wr32(0x559EC0 + 4 * i, clip[i]);
  // The world is 8 cells of 20 units along each axis, 160 in all, so 80 is its middle. Each centre
  // is three consecutive 32-bit words.
  for (const std::uint32_t centre : {0x55A120u, 0x55A0FCu, 0x55A108u})
    for (std::uint32_t axis = 0; axis < 3; ++axis) wr32(centre + 4 * axis, 80);
  write_guest_text(0x4F5029, "%.1f");
  wrf64(0x4F5032, 10.0);
}

void poke_world() {
  WorldEntryPlan plan;
  for (std::int32_t cell = 0; cell < 512; ++cell) {
    // x varies fastest, then y, then z: cell 203 is x = 3, y = 1, z = 3, since 3 + 8 * 1 + 64 * 3
    // = 203.
    const std::int32_t x = cell % 8, y = cell / 8 % 8, z = cell / 64;
    CellPlan& c = plan.cells[cell];
    // Place numbers run on across cells, so cell 203 gets places 406 and 407. Their keys are (64,
    // 26, 65) and (73, 26, 72): the offsets stay below 20, which keeps both systems inside their
    // own cell.
    for (std::int32_t s = 0; s < kSystemsPerCell; ++s)
      c.systems.push_back({.place = static_cast<std::int16_t>(kSystemsPerCell * cell + s),
                           .type = 0x21,
                           .key = {x * 20 + 4 + 9 * s, y * 20 + 6, z * 20 + 5 + 7 * s}});
  }
  place_world_tables(plan, kBenchTables);
  kMapItems.set(kBenchItems);
  kMapItemCount.set(512 * kSystemsPerCell);
  for (std::int32_t i = 0; i < 512 * kSystemsPerCell; ++i) {
    const MapItem item = map_item(i);
    const PlaceRef place = item.place();
    // Undoes the numbering used for the systems above: item 407 points to cell 203, system 1. The
    // remaining sub-indices and the object id are set to -1. Changing `kSystemsPerCell` keeps both
    // sides in step.
    place.top_index().set(static_cast<std::int16_t>(i / kSystemsPerCell));
    place.sub_index(0).set(static_cast<std::int16_t>(i % kSystemsPerCell));
    for (std::uint32_t k = 1; k < PlaceRef::kSubIndexCount; ++k) place.sub_index(k).set(-1);
    place.object_id().set(-1);
    item.colour().set(static_cast<std::int16_t>(32 + i % 64));
    // Cycles through three flag values, so neighbouring items differ and each value covers about a
    // third of the 1024 items.
    item.flags().set(static_cast<std::uint16_t>(i % 3 == 0 ? 4 : i % 3 == 1 ? 1 : 0));
  }
  kWorldImage.set(kBenchImage);
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    // Gives positions 37, 57 and 77, which fall in cells 1, 2 and 3, while the cursor stands in
    // cells 3, 4 and 5. The two are therefore two cells apart on every axis.
    world_database().position(axis).set(37 + 20 * static_cast<std::int32_t>(axis));
    kWorldSettings.cursor_cell(axis).set(3 + static_cast<std::int32_t>(axis));
    kWorldSettings.cursor_position(axis).set(7);
  }
  world_database().travelling().set(0);
  kWorldSettings.estimate_distance().set(42.25);
  kWorldSettings.map_flags().set(0x0F);
  wr16(kBenchBundle + 4, kBenchPictureCount);
  wr32(0x610670, kBenchBundle);
  kWorldPictures.set(kBenchPictureArray);
  // Each picture is two 16-bit sizes followed by 5 x 5 pixel bytes, 29 bytes in a 64-byte slot,
  // filled with its own index. The array holds the guest addresses of the pictures, not the
  // pictures themselves.
  for (std::uint32_t i = 0; i < kBenchPictureCount; ++i) {
    const std::uint32_t picture = kBenchPictures + 64 * i;
    wr16(picture, 5);
    wr16(picture + 2, 5);
    for (std::uint32_t p = 0; p < 25; ++p) wr8(picture + 4 + p, static_cast<std::uint8_t>(i));
    wr32(kBenchPictureArray + 4 * i, picture);
  }
}

void start_world_map() {
  static bool started = false;
  if (started) return;
  start_video_machine();
  VideoFixture::poke_drawing_image();
  install_game_bindings(kBenchStandIns);
  poke_viewer_data();
  poke_world();
  started = true;
}

void WorldGridMap(benchmark::State& state) {
  start_world_map();
  std::int16_t angle = 0;
  for (auto _ : state) {
    // Without this reset the heap would climb through guest memory for as long as the benchmark
    // runs, because freeing gives nothing back.
    g_heap_top = kBenchHeap;
    // 7 and 360 share no factor, so the view passes through all 360 whole angles before one
    // repeats, and the time is an average over them rather than the cost of one favourable view.
    angle = static_cast<std::int16_t>((angle + 7) % 360);
    kWorldSettings.view_angle(0).set(angle);
    // Tilts the view along with the turn, from 30 down to 1: angle 359 gives 30 - 29 = 1.
    kWorldSettings.view_angle(1).set(static_cast<std::int16_t>(30 - angle / 12));
    game_call<GameFn::world_draw_grid_map>();
    benchmark::DoNotOptimize(rd8(VideoFixture::kFrame + 184 * 640 + 194));
  }
}
BENCHMARK(WorldGridMap);

void FrameMemset(benchmark::State& state) {
  std::vector<std::uint8_t> frame(VideoFixture::kWidth * VideoFixture::kHeight);
  std::uint8_t value = 0;
  for (auto _ : state) {
    // The fill byte changes at every iteration and wraps from 255 to 0; together with the two
    // calls below, this keeps the compiler from dropping the writes.
    std::memset(frame.data(), ++value, frame.size());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FrameMemset);

}  // namespace

// The first argument must match the registered name of the reference benchmark exactly, so
// renaming `FrameMemset` means changing it here too.
MERIX_FRAME_BENCHMARK_MAIN("FrameMemset", bench_support::kWorldScreenPass)

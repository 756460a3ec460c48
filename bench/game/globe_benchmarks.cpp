// The globe's render, `planet_render_globe` through the function table on a
// view whose sphere tables are built, beside the same table lookups and byte
// copies on host arrays. A render is 14,400 lookups and no floating point;
// the ratio printed at the end is its time over the host loop's.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/binding/game_function.h"
#include "game/planets/globe_renderer.h"
#include "game/planets/planet_surface_bindings.h"
#include "game/planets/planet_view.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kBenchView = 0x00200000;
constexpr std::uint32_t kBenchPictures = 0x00300000;
constexpr std::uint32_t kBenchRowTables = 0x00400000;
constexpr int kBenchSide = 120;
constexpr int kBenchHalf = 60;
constexpr int kBenchSurfaceRows = 168;

// A disc of radius 60: the surface column of each inside pixel, -1 outside;
// row k of the upper half shows surface row k + 10.
struct SphereTablesOnHost {
  std::array<std::array<std::int16_t, kBenchSide>, kBenchHalf> columns{};
  std::array<std::int16_t, kBenchHalf> rows{};

  SphereTablesOnHost() {
    for (int k = 0; k < kBenchHalf; ++k) {
      rows[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k + 10);
      for (int j = 0; j < kBenchSide; ++j) {
        const int x = 2 * j - 119, y = 2 * k - 119;
        columns[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] =
            static_cast<std::int16_t>(x * x + y * y <= 14400 ? j * 2 : -1);
      }
    }
  }
};

void prepare_view(const SphereTablesOnHost& tables) {
  prepare_guest_machine();
  install_game_bindings(planet_surface_bindings());
  const PlanetView view(kBenchView);
  view.picture().set(kBenchPictures);
  view.sphere_ready().set(1);
  for (std::uint32_t k = 0; k < kBenchHalf; ++k) {
    const std::uint32_t table = kBenchRowTables + 256 * k;
    view.sphere_columns(k).set(table);
    view.sphere_row(k).set(tables.rows[k]);
    for (std::uint32_t j = 0; j < kBenchSide; ++j)
      wr16(table + 2 * j, static_cast<std::uint16_t>(tables.columns[k][j]));
  }
  for (std::uint32_t i = 0; i < 256 * kBenchSurfaceRows; ++i)
    wr8(kBenchPictures + 4 + i, static_cast<std::uint8_t>(i * 7));
}

void GlobeRender(benchmark::State& state) {
  const SphereTablesOnHost tables;
  prepare_view(tables);
  const PlanetView view(kBenchView);
  std::int16_t rotation = 0;
  for (auto _ : state) {
    view.rotation().set(++rotation);
    game_call<GameFn::planet_render_globe>(kBenchView, 0u);
    benchmark::DoNotOptimize(rd8(kBenchPictures + 43012 + 4 + 60 * kBenchSide + 60));
  }
}
BENCHMARK(GlobeRender);

void HostLookups(benchmark::State& state) {
  const SphereTablesOnHost tables;
  std::vector<std::uint8_t> surface(256 * kBenchSurfaceRows);
  for (std::size_t i = 0; i < surface.size(); ++i) surface[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> globe(kBenchSide * kBenchSide);
  int rotation = 0;
  for (auto _ : state) {
    ++rotation;
    std::uint8_t* out = globe.data();
    for (int row = 0; row < kBenchSide; ++row) {
      const bool upper = row < kBenchHalf;
      const auto k = static_cast<std::size_t>(upper ? row : kBenchSide - 1 - row);
      const int surface_row = upper ? tables.rows[k] : kBenchSurfaceRows - tables.rows[k];
      const std::uint8_t* source = surface.data() + 256 * surface_row;
      for (const std::int16_t entry : tables.columns[k]) {
        if (entry != -1) *out = source[(entry + rotation) & 255];
        ++out;
      }
    }
    benchmark::DoNotOptimize(globe.data());
  }
}
BENCHMARK(HostLookups);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("HostLookups")

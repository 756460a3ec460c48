/*
 * Generates a planet's surface picture and colours from its identity words. The words form a seed,
 * the seed selects a planet class, and the class supplies the height scale, the palette code and
 * the letter that picks the drawing passes. The passes communicate through the view record and
 * shared surface state, so sizes, pixel pointer, work map and height map are set up before they
 * run. The view's picture block must already be allocated. At the end the colours are narrowed and
 * either used for a remap or sent to the palette.
 */
#include "game/planets/surface_generator.h"

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint16_t kGeneratedTally = 3;
// The allocation's and the release's diagnostic texts and lines in the
// game's data.
constexpr std::uint32_t kHeightMapKindText = 0x4F64F9;
constexpr std::uint32_t kHeightMapAllocSourceText = 0x4F64E4;
constexpr std::uint32_t kHeightMapAllocLine = 1121;
constexpr std::uint32_t kHeightMapFreeSourceText = 0x4F64FF;
constexpr std::uint32_t kHeightMapFreeLine = 1167;
constexpr std::uint32_t kServeSoundAndMusicAfterPasses = 1;
// The first planet colour sent to the palette; colour 0 stays as it was.
constexpr std::uint32_t kFirstSentColour = 1;

constexpr std::uint8_t kCraterClass = 'm';
constexpr std::uint8_t kSpottedBandsClass = 'b';
constexpr std::uint8_t kCloudClass = 'c';
constexpr std::uint8_t kNoisyBandsClass = 'a';
constexpr std::uint8_t kTrailedBandsClass = 'y';
constexpr std::uint8_t kReliefClass = 'n';
// Drawn as clouds; the table's letter is rewritten on first use.
constexpr std::uint8_t kAliasedCloudClass = 's';

// High, mid and low words 1, 2 and 3 give 4096 + 512 + 3 = 4611. Wrapping arithmetic keeps the
// result defined when large words overflow 32 bits.
std::int32_t identity_seed(const PlanetView& view) {
  const std::int32_t high = view.seed_high().get();
  const std::int32_t mid = view.seed_mid().get();
  return wrapping_add(wrapping_add(wrapping_mul(high, 4096), wrapping_mul(mid, 256)),
                      view.seed_low().get());
}

// The order within a case matters, since each pass works on what the previous one left. A letter
// without a case runs no pass and leaves the surface at the zeros it was cleared to.
void run_class_passes(std::uint8_t letter, std::uint32_t view) {
  switch (letter) {
    case kCraterClass:
      game_call<GameFn::surface_pass_cratered>(view);
      game_call<GameFn::surface_halve>(view);
      break;
    case kSpottedBandsClass: game_call<GameFn::surface_pass_banded_spots>(view); break;
    case kCloudClass:
      game_call<GameFn::height_map_generate>(view);
      game_call<GameFn::surface_pass_clouded>(view);
      break;
    case kNoisyBandsClass: game_call<GameFn::surface_pass_banded_noise>(view); break;
    case kTrailedBandsClass: game_call<GameFn::surface_pass_banded_trails>(view); break;
    case kReliefClass:
      game_call<GameFn::height_map_generate>(view);
      game_call<GameFn::surface_halve>(view);
      break;
    default: break;
  }
}

// The 8-bit components become the DAC's 6-bit ones.
void narrow_palette_to_dac_levels(const PlanetView& view) {
  // The 128 colours lie back to back, so one run over 384 bytes covers them. Do this once per
  // palette build: 255 becomes 63, and a second run would reduce that to 15.
  const std::uint32_t palette = view.colour(0);
  for (std::uint32_t i = 0; i < 3 * kPlanetColourCount; ++i)
    wr8(palette + i, rd8(palette + i) >> 2);
}

}  // namespace

void generate_planet_surface(std::uint32_t view, std::uint32_t remap) {
  const PlanetView record(view);
  record.width().set(kPlanetSurfaceWidth);
  record.height().set(kPlanetSurfaceHeight);
  record.tally().set(kGeneratedTally);
  // The sizes are also kept in the shared surface state, outside the view record.
  kSurfaceWidth.set(record.width().get());
  kSurfaceHeight.set(record.height().get());
  const std::int32_t seed = identity_seed(record);
  record.seed().set(seed);
  const PlanetClass planet_class = PlanetClass::of_seed(seed);
  // The product is formed in long double and narrowed to float once, at the end.
  kHeightScale.set(static_cast<float>(static_cast<long double>(kHeightScaleBase.get()) *
                                      static_cast<long double>(planet_class.scale().get())));

  game_call<GameFn::planet_build_palette>(view, std::int32_t{planet_class.palette_code().get()});

  const std::uint32_t pixels = record.picture().get() + kPlanetPictureHeaderBytes;
  record.surface_pixels().set(pixels);
  game_call<GameFn::memset>(pixels, 0u, kSurfaceMapBytes);
  kSurfaceWorkMap.set(pixels);
  // `run_class_passes` has no case for the aliased letter, so it must be replaced before the
  // dispatch.
  if (planet_class.letter().get() == kAliasedCloudClass) planet_class.letter().set(kCloudClass);
  if (planet_class.letter().get() != kReliefClass) {
    const std::int32_t width = record.width().get();
    // The second map is square, 256 * 256 = 65536 bytes, although the surface has just 168 rows.
    const auto bytes = static_cast<std::uint32_t>(width * width);
    const std::uint32_t height_map = game_call<GameFn::mem_alloc>(
        bytes, kHeightMapKindText, kHeightMapAllocSourceText, kHeightMapAllocLine);
    if (height_map == 0) fail_out_of_memory(GameFn::generate_planet_surface, bytes);
    record.height_map().set(height_map);
    game_call<GameFn::memset>(height_map, 0u, kSurfaceMapBytes);
  }

  // Building the palette seeds the generator too and may draw from it. Seeding again starts the
  // passes from the same state whichever palette route was taken.
  game_call<GameFn::srand>(static_cast<std::uint32_t>(seed));
  run_class_passes(planet_class.letter().get(), view);
  game_call<GameFn::service_sound_and_ui>(kServeSoundAndMusicAfterPasses);

  // A relief planet allocates no map above, so the field decides whether there is one to free.
  // Zeroing it keeps a later run from freeing the same block again.
  if (const std::uint32_t height_map = record.height_map().get(); height_map != 0) {
    game_call<GameFn::mem_free>(height_map, kHeightMapFreeSourceText, kHeightMapFreeLine);
    record.height_map().set(0);
  }
  // Comes before the branch, so the remap and the direct palette update both see 6-bit levels.
  narrow_palette_to_dac_levels(record);
  // Just the low byte counts as the flag: 0x100 means no remap.
  if ((remap & 0xFFu) != 0) {
    game_call<GameFn::planet_remap_surface>(view);
    return;
  }
  const auto direct = static_cast<std::int8_t>(game_call<GameFn::planet_false_stub>() & 0xFFu);
  // Sends 127 colours, starting at colour 1 in both the view's table and the palette.
  game_call<GameFn::set_palette_range>(record.colour(kFirstSentColour), kPlanetColourCount - 1,
                                       kFirstSentColour, std::int32_t{direct});
}

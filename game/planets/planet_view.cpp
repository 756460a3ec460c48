/*
 * Prepares a planet view record, owns the life of its picture block and keeps its rotation and
 * tally. The allocation stores the block's address in the record; the globe buffer is found from
 * that address, and the release clears it.
 */
#include "game/planets/planet_view.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"

namespace {

constexpr std::uint8_t kPlanetFlagSet = 1;
constexpr int kGlobeClockShift = 4;

}  // namespace

std::uint32_t planet_view_construct(std::uint32_t view) {
  const PlanetView record(view);
  record.sphere_ready().set(0);
  record.shown().set(kPlanetFlagSet);
  record.regenerate().set(kPlanetFlagSet);
  record.seed_high().set(0);
  record.seed_mid().set(0);
  record.seed_low().set(0);
  return view;
}

void planet_alloc_picture(std::uint32_t view) {
  const std::uint32_t block = game_call<GameFn::mem_alloc>(
      kPlanetPictureBlockBytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (block == 0) fail_out_of_memory(GameFn::planet_alloc_picture, kPlanetPictureBlockBytes);
  PlanetView(view).picture().set(block);
  // This header belongs to the surface picture at the block's start; the globe picture's header at
  // 43012 is not written here.
  wr16(block, static_cast<std::uint16_t>(kPlanetSurfaceWidth));
  wr16(block + 2, static_cast<std::uint16_t>(kPlanetSurfaceHeight));
}

void planet_free_picture(std::uint32_t view) {
  const PlanetView record(view);
  const std::uint32_t block = record.picture().get();
  // With the field zeroed after a release, a second call ends here.
  if (block == 0) return;
  game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
  record.picture().set(0);
}

std::uint32_t planet_globe_buffer(std::uint32_t view) {
  return PlanetView(view).picture().get() + kPlanetGlobePictureOffset;
}

std::int32_t globe_stamp_time(std::uint32_t view) {
  const std::int32_t turned = static_cast<std::int32_t>(game_clock()) >> kGlobeClockShift;
  // The record keeps the low 16 bits, while the caller gets the full shifted clock.
  PlanetView(view).rotation().set(static_cast<std::int16_t>(turned));
  return turned;
}

std::int32_t planet_add_tally(std::uint32_t view, std::int32_t amount) {
  const GuestField<std::uint16_t> tally = PlanetView(view).tally();
  // The sum wraps at 16 bits, so an amount of -1 lowers the tally by one.
  tally.set(static_cast<std::uint16_t>(tally.get() + static_cast<std::uint16_t>(amount)));
  return amount;
}

std::uint8_t planet_false_stub() { return 0; }

/*
 * Builds the guest state that planet tests start from and reads the results back out of it. The
 * setters write through the view record at kTestView, the class table and the generator's globals,
 * so they need a machine that SetUp has made ready.
 */
#include "tests/game/planets/planet_test.h"

#include "game/crt/random_numbers.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

void PlanetTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  // A fresh generator state keeps a test from depending on numbers drawn before it.
  crt_reset_random_seed();
}

void PlanetTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}

void PlanetTest::set_identity(std::int16_t high, std::int16_t mid, std::int16_t low) {
  view().seed_high().set(high);
  view().seed_mid().set(mid);
  view().seed_low().set(low);
}

void PlanetTest::set_generated_extent(std::uint32_t work_map) {
  view().width().set(kPlanetSurfaceWidth);
  view().height().set(kPlanetSurfaceHeight);
  // The generator keeps its own copy of the extent, so both must be set alike.
  kSurfaceWidth.set(kPlanetSurfaceWidth);
  kSurfaceHeight.set(kPlanetSurfaceHeight);
  kSurfaceWorkMap.set(work_map);
}

PlanetClass PlanetTest::poke_class(std::int32_t seed, std::int16_t palette_code, char letter,
                                   ClassColour first, ClassColour second) {
  const PlanetClass entry = PlanetClass::of_seed(seed);
  entry.palette_code().set(palette_code);
  entry.letter().set(static_cast<std::uint8_t>(letter));
  entry.hue1().set(first.hue);
  entry.saturation1().set(first.saturation);
  entry.value1().set(first.value);
  entry.hue2().set(second.hue);
  entry.saturation2().set(second.saturation);
  entry.value2().set(second.value);
  return entry;
}

std::vector<std::uint8_t> PlanetTest::colours() {
  return peek_bytes(view().colour(0), 3 * kPlanetColourCount);
}

std::vector<std::uint8_t> PlanetTest::surface() {
  // Needs an allocated picture; with a null one the address would be the header size alone.
  return peek_bytes(view().picture().get() + kPlanetPictureHeaderBytes, kPlanetSurfacePixelCount);
}

void PlanetTest::count_draws() {
  // Passing the call on keeps the sequence that a seed gives, so counting does not change results.
  recorder_.fake(GameFn::rand, 0,
                 [](const RecordedCall&) { return static_cast<std::uint32_t>(crt_rand()); });
}

/*
 * Builds the list of bodies that make up a solar system: the sun, then each planet followed by its
 * moons. Each body is a record that owns a separate picture block. The sun's picture is copied
 * from a bundle; planets and moons are generated one after another in the single world planet
 * view, and the globe is copied out before the next body reuses that view. Sizes and orbit angles
 * are drawn from the shared random generator, so the order of the calls decides the result. The
 * finished list is released through free_system_bodies.
 */
#include "game/planets/solar_system.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/planets/globe_renderer.h"
#include "game/planets/library_chop.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// One signed 32-bit base size per sun kind; the seven entries fill the 28 bytes up to
// kBodySizeTable.
constexpr std::uint32_t kSunSizeTable = 0x55A18C;
constexpr std::uint32_t kBodySizeTable = 0x55A1A8;
constexpr std::uint32_t kSunPictureBundleName = 0x4F6003;
constexpr std::uint32_t kSunColoursName = 0x4F601E;
constexpr std::uint32_t kSunTypeMessage = 0x4F600E;
constexpr std::uint32_t kSunTypeExitCode = 1;
constexpr std::int32_t kSunKinds = 7;
constexpr std::int32_t kSunTypesPerKind = 10;
constexpr std::uint32_t kSunBundleRecordBytes = 16;
constexpr std::uint32_t kSunColourCount = 128;

// Size factors in thousandths: a base plus a random part below the span.
constexpr std::int32_t kSunSizeBase = 840, kSunSizeSpan = 320;
constexpr std::int32_t kBodySizeBase = 750, kBodySizeSpan = 500;
constexpr std::int32_t kSizePerMille = 1000;

// An orbit's radius in units is 300 x (units + 60 sixties + 3600 3600s).
constexpr std::int32_t kOrbitScale = 300;
constexpr std::int32_t kDegreesPerTurn = 360;
// Four pairs of 64-bit floats (multiplier, divisor) that turn an angle in
// degrees of each quadrant into the argument of cos and sin.
constexpr std::uint32_t kPlanetAnglePairs = 0x4F6069;
constexpr std::uint32_t kMoonAnglePairs = 0x4F60E7;
constexpr std::uint32_t kAnglePairBytes = 16;
constexpr std::uint32_t kAngleDivisorOffset = 8;

// Where each body is shown while the list is built, and the area flushed.
constexpr std::int32_t kProgressArea = 120;
// Written as one 16-bit word, this sets the view's first two bytes to 1 each.
constexpr std::uint16_t kShownAndRegenerate = 0x0101;
constexpr std::uint32_t kRemapToGamePalette = 1;
constexpr std::uint32_t kGlobeBackground = 13;

std::uint32_t allocate_body_block(std::uint32_t bytes) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  // A failed allocation is reported here with its byte count, so callers use the result without a
  // test of their own.
  if (block == 0) fail_out_of_memory(GameFn::build_system_bodies, bytes);
  return block;
}

// A body with a square picture of `side` pixels (header words set).
SystemBody allocate_body(std::int16_t side) {
  const SystemBody body(allocate_body_block(SystemBody::kBytes));
  // One byte per pixel follows the header. Record and picture are two allocations, which is why
  // free_system_bodies releases them separately.
  const std::uint32_t picture =
      allocate_body_block(kPlanetPictureHeaderBytes + static_cast<std::uint32_t>(side * side));
  wr16(picture, static_cast<std::uint16_t>(side));
  wr16(picture + 2, static_cast<std::uint16_t>(side));
  body.picture().set(picture);
  return body;
}

std::uint32_t picture_bytes(const SystemBody& body) {
  const std::uint32_t picture = body.picture().get();
  // The size comes from the picture's own two header words, so they must be set before this is
  // called.
  return kPlanetPictureHeaderBytes + std::uint32_t{rd16(picture)} * rd16(picture + 2);
}

// The base size scaled by a drawn factor of (base_factor + r mod span) / 1000.
std::int32_t drawn_size(std::int32_t base_size, std::int32_t base_factor, std::int32_t span) {
  // Suns get factors 840 to 1159, other bodies 750 to 1249. A draw of 1000 with the sun's figures
  // gives 840 + 1000 % 320 = 880, so a base of 200 becomes 176. Multiplying before dividing keeps
  // the precision.
  const std::int32_t factor = base_factor + draw_surface_random() % span;
  return wrapping_mul(base_size, factor) / kSizePerMille;
}

// Shows the picture in the screen's top-left corner at once.
void show_progress(const SystemBody& body) {
  game_call<GameFn::draw_picture>(0, 0, body.picture().get());
  game_call<GameFn::mark_rect_dirty>(0, 0, kProgressArea, kProgressArea);
  game_call_named_entry<GameFn::N_hr_flush>();
}

SystemBody build_sun(const SolarSystemRecord& system) {
  const SystemBody sun = allocate_body(kSunPictureSide);
  const std::int32_t type = system.class_code().get();
  // The tens of the class code choose the kind: type 34 is kind 3, which picks both the base size
  // and the bundle item.
  const std::int32_t kind = type / kSunTypesPerKind;
  const std::int32_t base = rds32(kSunSizeTable + 4 * static_cast<std::uint32_t>(kind));
  sun.size().set(drawn_size(base, kSunSizeBase, kSunSizeSpan));
  const std::uint32_t record = game_call<GameFn::mem_alloc_2>(
      kSunBundleRecordBytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (record == 0) fail_out_of_memory(GameFn::build_system_bodies, kSunBundleRecordBytes);
  const std::uint32_t bundle = game_call<GameFn::load_bundle>(record, kSunPictureBundleName);
  // The division drops the fraction toward zero, so types -9 to 9 all give kind 0. Types -9 to 69
  // are accepted; 70 gives kind 7 and is a fatal error.
  if (type < -(kSunTypesPerKind - 1) || kind >= kSunKinds)
    call_fatal_error(GameFn::build_system_bodies, kSunTypeExitCode, kSunTypeMessage);
  const std::uint32_t item = game_call<GameFn::get_bundle_item>(bundle, kind);
  // The item is copied before its bundle is freed below. The copy starts at the header, so the
  // item's header words replace those set by allocate_body; the length is worked out from the old
  // ones first.
  game_call<GameFn::memcpy>(sun.picture().get(), item, picture_bytes(sun));
  game_call<GameFn::free_bundle>(bundle);
  game_call<GameFn::mem_release>(record);
  show_progress(sun);
  const std::uint32_t colours = load_required_resource(GameFn::build_system_bodies, kSunColoursName,
                                                       game_call<GameFn::stub_return_zero>());
  // The remap works on the sun's own copy, so the colours can be released straight after it. The
  // picture is shown once before this step and once after it.
  game_call<GameFn::remap_picture_to_palette>(sun.picture().get(), colours, kSunColourCount,
                                              kSunColourCount);
  game_call<GameFn::release_resource>(colours);
  show_progress(sun);
  return sun;
}

// Places the body at a drawn angle on its orbit. No drawn angle lies on an
// axis: 0, 90, 180 and 270 become one degree more.
void place_on_orbit(const SystemBody& body, std::int32_t radius, std::uint32_t angle_pairs) {
  std::int32_t angle = draw_surface_random() % kDegreesPerTurn;
  // A drawn 90 becomes 91 and so falls in quadrant 1; the largest draw, 359, is left as it is.
  if (angle == 0 || angle == 90 || angle == 180 || angle == 270) ++angle;
  body.z().set(0);
  const std::int32_t quadrant = angle < 90 ? 0 : angle < 180 ? 1 : angle < 270 ? 2 : 3;
  const std::uint32_t pair = angle_pairs + kAnglePairBytes * static_cast<std::uint32_t>(quadrant);
  // The product and quotient are formed in long double and rounded once to double. Changing these
  // types can shift a body's final integer place.
  const auto turn = static_cast<double>(angle * static_cast<long double>(guest_read<double>(pair)) /
                                        guest_read<double>(pair + kAngleDivisorOffset));
  // Signs are applied outside cos and sin: x is positive in quadrants 0 and 3, y in 0 and 1. Angle
  // 200 lies in quadrant 2, where both factors are -1.
  const long double sign_x = quadrant == 0 || quadrant == 3 ? 1 : -1;
  const long double sign_y = quadrant < 2 ? 1 : -1;
  const auto cosine = static_cast<double>(game_call_x87<GameFn::cos>(turn));
  body.x().set(chop_to_int32(sign_x * radius * cosine));
  const auto sine = static_cast<double>(game_call_x87<GameFn::sin>(turn));
  body.y().set(chop_to_int32(sign_y * radius * sine));
}

// What differs between a planet and a moon, so that one function can build both.
struct OrbitingBody {
  GeneratedBody record;
  std::int8_t type;
  std::int32_t radius;
  std::uint32_t angle_pairs;
  // The place its orbit is measured from (a moon's planet; the sun is at 0).
  std::int32_t centre_x, centre_y;
};

// A planet or moon: placed, sized, generated from its identity in the world's
// planet view and its globe copied into its own picture.
SystemBody build_orbiting_body(const OrbitingBody& orbiting) {
  const SystemBody body = allocate_body(kGlobeSize);
  // The orbit is placed about 0 first, because place_on_orbit overwrites x and y; the centre is
  // added afterwards. The angle is drawn before the size, and swapping them would change both.
  place_on_orbit(body, orbiting.radius, orbiting.angle_pairs);
  body.x().set(wrapping_add(body.x().get(), orbiting.centre_x));
  body.y().set(wrapping_add(body.y().get(), orbiting.centre_y));
  const std::int32_t base =
      rds32(kBodySizeTable + 4 * static_cast<std::uint32_t>(std::int32_t{orbiting.type}));
  body.size().set(drawn_size(base, kBodySizeBase, kBodySizeSpan));
  const std::uint32_t identity = orbiting.record.seed().get();
  game_call<GameFn::planet_set_seed_high>(kWorldPlanetView, std::int32_t{orbiting.type});
  // The identity is split for the view: bits 8 to 11 go to the middle part and bits 0 to 7 to the
  // low part, while the high part is the body's type. Identity 0x3A7 gives 3 and 167.
  game_call<GameFn::planet_set_seed_mid>(kWorldPlanetView, (identity >> 8) & 15);
  game_call<GameFn::planet_set_seed_low>(kWorldPlanetView, identity & 255);
  wr16(kWorldPlanetView, kShownAndRegenerate);
  // Remapping to the game palette lets the pictures of all bodies share one palette. Loading each
  // planet's own colours would replace entries 1 to 127 under the pictures already made.
  game_call<GameFn::generate_planet_surface>(kWorldPlanetView, kRemapToGamePalette);
  game_call<GameFn::planet_render_globe>(kWorldPlanetView, kGlobeBackground);
  // The view's globe is replaced by the next body, so this body needs its own copy.
  game_call<GameFn::memcpy>(body.picture().get(),
                            game_call<GameFn::planet_globe_buffer>(kWorldPlanetView),
                            picture_bytes(body));
  show_progress(body);
  return body;
}

}  // namespace

std::uint32_t build_system_bodies(std::uint32_t system) {
  const SolarSystemRecord record(system);
  const SystemBody sun = build_sun(record);
  // Pushing onto 0 starts a new list.
  std::uint32_t list = game_call<GameFn::list_push>(0, sun.address());
  // The sector number is x + 8y + 64z: (3, 2, 1) gives 3 + 16 + 64 = 83. It is distinct for each
  // place while the coordinates stay within 0 to 7.
  const std::int32_t sector = wrapping_add(
      record.x().get(),
      wrapping_add(wrapping_mul(8, record.y().get()), wrapping_mul(64, record.z().get())));
  record.name().set(0);
  record.designated_planet().set(0);
  // The planet and moon records read in the loops belong to the system until system_free_bodies
  // below, so both loops must lie between the two calls.
  game_call<GameFn::system_generate_bodies>(system, sector);
  game_call<GameFn::planet_alloc_picture>(kWorldPlanetView);
  for (std::int32_t i = 0; i < record.planet_count().get(); ++i) {
    const PlanetRecord planet(record.planets().get() +
                              PlanetRecord::kBytes * static_cast<std::uint32_t>(i));
    // A distance of 2 sixties and 5 units is 125, which gives a radius of 37500.
    const SystemBody planet_body = build_orbiting_body(
        {planet, planet.kind().get(), wrapping_mul(kOrbitScale, planet.distance().total_seconds()),
         kPlanetAnglePairs, 0, 0});
    list = game_call<GameFn::list_push>(list, planet_body.address());
    for (std::int32_t j = 0; j < planet.moon_count().get(); ++j) {
      const MoonRecord moon(planet.moons().get() +
                            MoonRecord::kBytes * static_cast<std::uint32_t>(j));
      // A moon's distance is measured from the same origin as its planet's, so the difference is
      // its orbit's radius: 127 against 125 gives 600. The planet must already be placed, since
      // its x and y are the centre.
      const SystemBody moon_body = build_orbiting_body(
          {moon, moon.kind().get(),
           wrapping_mul(kOrbitScale, wrapping_sub(moon.distance().total_seconds(),
                                                  planet.distance().total_seconds())),
           kMoonAnglePairs, planet_body.x().get(), planet_body.y().get()});
      list = game_call<GameFn::list_push>(list, moon_body.address());
    }
  }
  game_call<GameFn::planet_free_picture>(kWorldPlanetView);
  game_call<GameFn::system_free_bodies>(system);
  return list;
}

void free_system_bodies(std::uint32_t list) {
  // Pictures go first, while the records that hold their addresses still exist; list_destroy is
  // then handed mem_free for the rest. An empty list skips the loop.
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext))
    game_call<GameFn::mem_free>(SystemBody(rd32(node + kListNodeData)).picture().get(),
                                kNoSourceFile, kNoSourceLine);
  game_call<GameFn::list_destroy>(list, game_function_info(GameFn::mem_free).guest_address);
}

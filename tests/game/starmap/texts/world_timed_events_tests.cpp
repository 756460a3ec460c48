/*
 * Checks the routine that turns the world's objects near a journey's route into scheduled event
 * records, and the vector and comparison routines beside it. Each schedule test builds a plan of
 * cells, places it as linked tables, sets the two ends of the journey and the sensor percentage,
 * then reads the names or records from the event list. Place flags, object type, speed, sensor
 * strength and distance from the route together decide which objects appear. The tables must be
 * placed again whenever a plan changes, because the routine reads guest memory and not the plan.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/double_result.h"
#include "game/planets/event_info.h"
#include "game/records/event_records.h"
#include "game/starmap/texts/route_vectors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/texts/worldtext_test.h"
#include "tests/game/support/world_entry_builder.h"
#include "tests/support/float_samples.h"

namespace {

// Guest addresses that the tests choose themselves: the linked tables, the start as three words,
// the destination as an event body, and room for vectors.
constexpr std::uint32_t kTables = 0x00500000;
constexpr std::uint32_t kFrom = 0x00300000;
constexpr std::uint32_t kDestination = 0x00300100;
// The sensing table has rows of ten halfwords, 20 bytes each. The row is the type less 0x40, so
// 'A' uses row 1, and the column follows from the speed.
constexpr std::uint32_t kSensing = 0x55A43C;
constexpr std::uint32_t kObjectTypes = 0x560458;
constexpr std::uint32_t kVectors = 0x00300200;

class WorldTimedEvents : public WorldTextTest {
 protected:
  void SetUp() override {
    WorldTextTest::SetUp();
    guest_write(0x4F64A8, 0.5);
    guest_write(0x4F64D0, 1.0);
    // This word turns up again at +44 of the body of an event made from an object of type 'A'.
    wr32(kObjectTypes + 4 * 'A', 0x00450000);
    sensors_at(50);
    // Type 'A' needs 10 at every speed but column 9, where it needs 100;
    // type 'B' needs 60 everywhere.
    for (std::uint32_t column = 0; column < 10; ++column) {
      wr16(kSensing + 20 * 1 + 2 * column, column == 9 ? 100 : 10);
      wr16(kSensing + 20 * 2 + 2 * column, 60);
    }
  }
  // Fixes the ship's sensor percentage. It is compared with the sensing table and also scales the
  // range, which is the percentage of the object's quantity: 50 with a quantity of 100 gives 50.
  void sensors_at(std::int32_t percentage) {
    fake_neighbour(GameFn::ship_weighted_pct_systems_8_12, static_cast<std::uint32_t>(percentage));
  }
  // Sets both ends of the route. The start is three plain words, the destination the position
  // inside an event body.
  static void journey(std::vector<std::int32_t> from, std::vector<std::int32_t> to) {
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      wr32(kFrom + 4 * axis, static_cast<std::uint32_t>(from[axis]));
      wr32(EventInfo(kDestination).position(0) + 4 * axis, static_cast<std::uint32_t>(to[axis]));
    }
  }
  static void schedule(std::int32_t speed) {
    game_call<GameFn::world_schedule_timed_events>(kFrom, kDestination, kTables, speed);
  }
  // The names of the scheduled records, in list order.
  static std::vector<std::string> scheduled() {
    std::vector<std::string> names;
    for (const std::uint32_t record : list_data(kEventList.get()))
      names.push_back(peek_text(record + kEventNameOffset));
    return names;
  }
  // Defaults to a type and quantity that are sensed within 50 of the route, so a test states only
  // what differs. Place 1 has no flag set unless a test sets one.
  static CellObjectPlan object(std::string name, std::int32_t x, std::int32_t y, std::int32_t z,
                               std::uint8_t kind = 'A', std::int16_t place = 1) {
    return {.kind = kind, .quantity = 100, .name = std::move(name), .place = place,
            .position = {x, y, z}};
  }
};

TEST_F(WorldTimedEvents, ObjectsNearTheRouteThatTheSpeedCanSenseAreScheduledInCellOrder) {
  WorldEntryPlan world;
  // Range 50 x 100 / 100 = 50; distances truncated after adding 0.5.
  world.cells[9].objects = {object("Near", 50, 3, 0), object("Far", 50, 60, 0),
                            object("Past", 150, 0, 0), object("Weak", 50, 1, 0, 'B'),
                            object("Edge", 40, 0, 50)};
  // Cell 2 is filled after cell 9 but its objects come first, because the order follows the cell
  // number.
  world.cells[2].objects = {object("Sighted", 20, 0, 0, 'A', 7), object("First", 0, 0, 0)};
  // Bit 0 of the place's flags keeps Sighted off the list although it lies on the route.
  set_place_flags(7, 0x01);
  place_world_tables(world, kTables);
  journey({0, 0, 0}, {100, 0, 0});
  schedule(150);
  // Far is 60 away, and Past has its foot beyond the end of the route. Weak needs 60 where the
  // sensors give 50. Edge is exactly 50 away, which shows that the distance must be below the
  // range.
  EXPECT_EQ(scheduled(), (std::vector<std::string>{"First", "Near"}));
  EXPECT_EQ(calls_of(GameFn::ship_weighted_pct_systems_8_12)[0].arguments[0], 0u);
  // Column 9: speeds above 900 are taken as 1000; there 'A' needs 100.
  schedule(950);
  EXPECT_TRUE(scheduled().empty());
  // 900 does not reach column 9 yet, so 'A' needs only 10 and both objects return.
  schedule(900);
  EXPECT_EQ(scheduled().size(), 2u);
  sensors_at(0);
  schedule(150);
  EXPECT_TRUE(scheduled().empty());
}

TEST_F(WorldTimedEvents, ObjectsOfATypeTheSensingTableHasNoRowForAreNeverSensed) {
  // Every word around the table's rows reads 0: any row would sense them.
  WorldEntryPlan world;
  // All four are 3 away from the route with a range of 50, so only the type can keep one out. 0x40
  // to 0x46 have rows, and the row of 0x46 was never written, so it asks for 0.
  world.cells[9].objects = {object("Below", 50, 3, 0, 0x3F), object("Above", 50, 3, 0, 0x47),
                            object("Last", 50, 3, 0, 0xFF), object("Known", 50, 3, 0, 0x46)};
  place_world_tables(world, kTables);
  journey({0, 0, 0}, {100, 0, 0});
  schedule(150);
  EXPECT_EQ(scheduled(), (std::vector<std::string>{"Known"}));
}

TEST_F(WorldTimedEvents, ARecordCarriesTheObjectsPositionRadiusAndBody) {
  WorldEntryPlan world;
  world.cells[300].objects = {object("Other", 500, 500, 500), object("Wreck", 70000, -2, 5)};
  // The quantity of 90 at 100 percent gives the range of 90 that the record carries as its radius.
  world.cells[300].objects[1].quantity = 90000 / 1000;
  place_world_tables(world, kTables);
  // The route runs straight through Wreck. Other, in the same cell, is several hundred away, so
  // the scheduled object is number 1 and not number 0.
  journey({0, -2, 5}, {140000, -2, 5});
  sensors_at(100);
  schedule(300);
  const std::vector<std::uint32_t> records = list_data(kEventList.get());
  ASSERT_EQ(records.size(), 1u);
  const EventRecord record(records[0]);
  EXPECT_EQ(record.id().get(), 0x0060FFFFu);
  // 54 is the five letters of the name plus 49, which matches a body of 48 bytes and the name's
  // terminator.
  EXPECT_EQ(record.created().get(), std::uint8_t{5 + 49});
  EXPECT_EQ(record.kind().get(), 2u);
  EXPECT_EQ(record.active().get(), 1);
  // The record keeps 16 bits of each coordinate, so 70000 becomes 4464. The body below still holds
  // the full value.
  EXPECT_EQ(record.point(0).get(), static_cast<std::int16_t>(70000));
  EXPECT_EQ(record.point(1).get(), -2);
  EXPECT_EQ(record.point(2).get(), 5);
  EXPECT_EQ(record.radius().get(), 90);
  EXPECT_EQ(record.mover().get(), 0x005F0100);
  EXPECT_EQ(record.target().get(), -1);
  EXPECT_EQ(record.due_inside().get(), 1);
  EXPECT_EQ(record.world_mark().get(), 1);
  const EventInfo body(records[0] + kEventBodyOffset);
  // The body's name points into the record itself, so it does not depend on the object's text in
  // the tables.
  EXPECT_EQ(body.name().get(), records[0] + kEventNameOffset);
  EXPECT_EQ(peek_text(body.name().get()), "Wreck");
  for (const auto& [offset, value] :
       {std::pair{4u, 70000u}, {8u, 0xFFFFFFFEu}, {12u, 5u}, {16u, 0u}, {20u, 0u}, {24u, 0u},
        {28u, 0xFFFFFFFFu}, {44u, 0x00450000u}})
    EXPECT_EQ(rd32(body.address() + offset), value) << offset;
  // The cell number, and below it the object's index within that cell, lead back to the object.
  // The second index stays -1.
  EXPECT_EQ(body.top_index().get(), 300);
  EXPECT_EQ(body.kind().get(), 'A');
  EXPECT_EQ(body.flag().get(), 0);
  EXPECT_EQ(body.extra_byte().get(), 1);
  EXPECT_EQ(body.first_sub_index().get(), 1);
  EXPECT_EQ(body.second_sub_index().get(), -1);
}

TEST_F(WorldTimedEvents, ANewScheduleReplacesTheOldOneAndLeavesNoTemporaryBody) {
  WorldEntryPlan world;
  world.cells[0].objects = {object("A", 10, 0, 0), object("B", 20, 1, 0)};
  place_world_tables(world, kTables);
  journey({0, 0, 0}, {100, 0, 0});
  g_shell_fakes.guarded = true;
  schedule(150);
  // Taken between the two schedules: equal counts afterwards show that the old records were
  // released.
  const std::vector<HeapBlock> first = live_heap_blocks();
  schedule(150);
  EXPECT_EQ(scheduled(), (std::vector<std::string>{"A", "B"}));
  // The list's node pool and the two records of the second schedule; no
  // body, no name copy.
  const std::vector<HeapBlock> second = live_heap_blocks();
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  // The size is 40 bytes ahead of the body, then 49, then the one letter of the name.
  EXPECT_EQ(second[2].size, 40u + 49 + 1);
  EXPECT_NE(second[2].address, first[2].address);
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
}

TEST_F(WorldTimedEvents, AFailedAllocationSkipsThatObject) {
  WorldEntryPlan world;
  world.cells[0].objects = {object("A", 10, 0, 0), object("B", 20, 1, 0)};
  place_world_tables(world, kTables);
  journey({0, 0, 0}, {100, 0, 0});
  std::uint32_t bodies = 0;
  // Only the first request fails. Later ones get distinct addresses that are not 0, also in the
  // second schedule, since the counter keeps running.
  fake_neighbour(GameFn::mem_alloc_2, [&bodies](const NeighbourCall&) {
    return ++bodies == 1 ? 0u : 0x00600000 + 0x100 * bodies;
  });
  schedule(150);
  EXPECT_EQ(scheduled(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(calls_of(GameFn::mem_alloc_2)[0].arguments[0], 48u);
  EXPECT_EQ(calls_of(GameFn::mem_alloc_2)[0].arguments[2], 211u);
  // No record: the body is still taken down again.
  fake_neighbour(GameFn::event_create, 0);
  fake_neighbour(GameFn::mem_release);
  schedule(150);
  EXPECT_TRUE(scheduled().empty());
  EXPECT_EQ(calls_of(GameFn::mem_release).size(), 2u);
}

TEST_F(WorldTimedEvents, ADestinationOfZeroEndsTheGameAfterTheOldScheduleIsGone) {
  WorldEntryPlan world;
  world.cells[0].objects = {object("A", 10, 0, 0)};
  place_world_tables(world, kTables);
  journey({0, 0, 0}, {100, 0, 0});
  schedule(150);
  expect_game_end([] { game_call<GameFn::world_schedule_timed_events>(kFrom, 0u, kTables, 150); });
  // The old record is gone although the call never returned, so the list is emptied before the
  // destination is checked.
  EXPECT_TRUE(scheduled().empty());
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F6498, 0xFFFFFFFF}}));
}

// Whether an object lies beside the route is decided by the x of its foot. When both ends share
// that x, the check cannot reject anything and only the distance from the endless line counts.
TEST_F(WorldTimedEvents, ASameXRoutePassesEveryFootAtThatXAndAShortRouteMeasuresFromTheStart) {
  WorldEntryPlan world;
  // Level lies at y 500, far beyond the end at 100, but only 4 from the line.
  world.cells[0].objects = {object("Level", 10, 500, 4), object("Aside", 12, 50, 0),
                            object("On", 10, 60, 0)};
  place_world_tables(world, kTables);
  journey({10, 0, 0}, {10, 100, 0});
  schedule(150);
  // Every foot lies at that x, however far along the line.
  EXPECT_EQ(scheduled(), (std::vector<std::string>{"Level", "Aside", "On"}));
  // Start and destination 0.5 apart: distances from the start.
  world.cells[0].objects = {object("Five", 3, 4, 0), object("Sixty", 0, 60, 0)};
  place_world_tables(world, kTables);
  guest_write(0x4F64D0, 1.0);
  journey({0, 0, 0}, {0, 0, 0});
  schedule(150);
  EXPECT_EQ(scheduled(), (std::vector<std::string>{"Five"}));
}

TEST_F(WorldTimedEvents, VectorRoutinesRoundWhereTheGuestStoresDoubles) {
  // Vectors are three doubles, 24 bytes each, laid out one behind the other. The point that is
  // measured lies at +120.
  const std::uint32_t a = kVectors, b = kVectors + 24, out = kVectors + 48, foot = kVectors + 72,
                      along = kVectors + 96;
  write_vec3d(a, {1, 2, 3});
  write_vec3d(b, {4, 6, 3});
  // 1 x 4 + 2 x 6 + 3 x 3 is 25. The difference (3, 4, 0) has length 5, which gives the direction
  // (0.6, 0.8, 0).
  EXPECT_EQ(game_call_edx_eax_double<GameFn::vec3d_dot>(a, b), 25.0);
  EXPECT_EQ(game_call_edx_eax_double<GameFn::vec3d_direction>(a, b, out), 5.0);
  EXPECT_EQ(read_vec3d(out).x, 0.6);
  EXPECT_EQ(read_vec3d(out).y, 0.8);
  // A point on the line: the distance is near 0 and never NaN.
  write_vec3d(kVectors + 120, {7, 10, 3});
  const double on_line = game_call_edx_eax_double<GameFn::point_line_distance>(
      a, b, kVectors + 120, foot, along);
  // A NaN fails this comparison as well.
  EXPECT_LT(on_line, 1e-6);
  EXPECT_DOUBLE_EQ(rdf64(along), 10.0);
  // Straight above the first point: the foot is that point and the distance is the 5 in z.
  write_vec3d(kVectors + 120, {1, 2, 8});
  EXPECT_EQ(game_call_edx_eax_double<GameFn::point_line_distance>(a, b, kVectors + 120, foot,
                                                                   along),
            5.0);
  EXPECT_EQ(read_vec3d(foot).x, 1.0);
  // Shorter than the shortest route: the plain difference and 0.0.
  write_vec3d(b, {1.5, 2, 3});
  EXPECT_EQ(game_call_edx_eax_double<GameFn::vec3d_direction>(a, b, out), 0.0);
  EXPECT_EQ(read_vec3d(out).x, 0.5);
}

TEST_F(WorldTimedEvents, VectorDifferencesAreTheX87sStoredAsDoubles) {
  const auto nan = [](std::uint64_t bits) { return std::bit_cast<double>(bits); };
  // Bits are compared because a NaN is not equal to itself, and the payload and sign are part of
  // the result.
  const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
  // Quiet and signalling NaNs of both signs with different payloads, each
  // pair in both orders, and a difference whose extended value rounds to a
  // double's midpoint: 1 - 2^-54 - 2^-106 becomes 1, not 1 - 2^-53.
  const Vec3d first = {nan(0x7FF8000000000001ull), nan(0xFFF0000000000100ull), 1.0};
  const Vec3d second = {nan(0xFFF8000000000100ull), nan(0x7FF8000000000003ull),
                        0x1p-54 + 0x1p-106};
  const std::uint32_t a = kVectors, b = kVectors + 24, out = kVectors + 48;
  for (const auto& [u, v] : {std::pair{first, second}, std::pair{second, first}}) {
    write_vec3d(a, u);
    write_vec3d(b, v);
    game_call<GameFn::vec3d_sub>(a, b, out);
    const Vec3d difference = read_vec3d(out);
    // The expected value takes the same two steps as the guest: an extended subtraction, then
    // rounding to a double.
    EXPECT_EQ(bits(difference.x), bits(static_cast<double>(x87_loaded(u.x) - x87_loaded(v.x))));
    EXPECT_EQ(bits(difference.y), bits(static_cast<double>(x87_loaded(u.y) - x87_loaded(v.y))));
    EXPECT_EQ(bits(difference.z), bits(static_cast<double>(x87_loaded(u.z) - x87_loaded(v.z))));
  }
  // The last pass has the operands swapped, so z is the tiny value less 1, and the two roundings
  // bring it to exactly -1.
  EXPECT_EQ(read_vec3d(out).z, -1.0);
}

TEST_F(WorldTimedEvents, SmallRoutinesClipStepAndCompare) {
  const std::uint32_t value = kVectors;
  // The sign of the limit picks the side that is cut. A positive limit or 0 lowers larger values,
  // a negative one raises smaller values, and a value already within it stays.
  for (const auto& [start, limit, result] :
       {std::tuple{50, 0, 0}, {50, 20, 20}, {10, 20, 10}, {-50, -20, -20}, {-10, -20, -10}}) {
    wr32(value, static_cast<std::uint32_t>(start));
    game_call<GameFn::clip_to_signed_limit>(value, limit);
    EXPECT_EQ(rds32(value), result) << start << " " << limit;
  }
  // The triples (5, 5, 5) and (5, 4, 6) differ by 0, 1 and -1, and each step has the sign of the
  // first less the second. The old contents of the outputs do not count.
  game_call<GameFn::vec3_step_toward>(kVectors, kVectors + 4, kVectors + 8, 0x1FFFE, 5, 5, 5, 5,
                                      4, 6);
  EXPECT_EQ(rds32(kVectors), 0);
  EXPECT_EQ(rds32(kVectors + 4), 2);
  EXPECT_EQ(rds32(kVectors + 8), -2);
  // Only the words at +4 of the two records are compared, here 7 and 9, and the result is -1, 1 or
  // 0.
  wr32(kVectors + 4, 7);
  wr32(kVectors + 20, 9);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::compare_field4>(kVectors, kVectors + 16)), -1);
  EXPECT_EQ(game_call<GameFn::compare_field4>(kVectors + 16, kVectors), 1u);
  EXPECT_EQ(game_call<GameFn::compare_field4>(kVectors, kVectors), 0u);
}

}  // namespace

// The routine that adds an object to the current location's list of added
// objects: reached through the map at its address, answering in the low 16
// bits of eax (the rest is not defined).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/world_test.h"

namespace {

constexpr std::uint32_t kLocation = 0x00900000;
// The word in the location record that holds the head of its list of added objects.
constexpr std::uint32_t kAddedList = kLocation + 176;
constexpr std::uint32_t kRoutine = 0x4A5883;
// The address handed to the print routine when the answer is location 0.
constexpr std::uint32_t kNoLocationLine = 0x4FFB33;
constexpr std::uint32_t kObject = 0x00A00000;

struct LocationCase {
  std::string name;
  std::uint32_t location;
  std::uint16_t result;
  bool debug_line;
  friend void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }
};

// SetUp does not read the parameter, so the plain TEST_F below can share this fixture with the
// table of cases.
class LocationListAdd : public WorldTest, public ::testing::WithParamInterface<LocationCase> {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    wr32(kCurrentLocation, kLocation);
    // The location's number is the low half, 0x0123. The high half is set too, so that an answer
    // with more than 16 bits taken would show.
    wr32(kLocation + 36, 0x00070123);
  }
};

TEST_P(LocationListAdd, AppendsTheObjectAndAnswersTheLocation) {
  const LocationCase& c = GetParam();
  const std::uint32_t first = 0x00A00100;
  // The list starts with one object, which shows that the new one goes to the end and the old one
  // stays.
  wr32(kAddedList, game_call<GameFn::list_append>(0u, first));
  const std::uint32_t eax = game_call_address(kRoutine, kObject, c.location);
  EXPECT_EQ(eax & 0xFFFF, c.result);
  EXPECT_EQ(list_data(rd32(kAddedList)), (std::vector<std::uint32_t>{first, kObject}));
  EXPECT_EQ(g_service_fakes.prints, c.debug_line
                                        ? std::vector<std::vector<std::uint32_t>>{{kNoLocationLine}}
                                        : std::vector<std::vector<std::uint32_t>>{});
}

// The routine judges the low half as a signed 16-bit number. 0x0001FFFE is positive as a whole,
// but its low half is -2, so the current location is answered; 0x00030000 has a low half of 0 and
// prints the line as 0 does. The object is added in each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationListAdd,
    ::testing::Values(LocationCase{"APositiveLocation", 42, 42, false},
                      LocationCase{"OnlyTheLow16BitsCount", 0x00050009, 9, false},
                      LocationCase{"ANegativeLocationIsTheCurrentOne", 0xFFFFFFFF, 0x0123, false},
                      LocationCase{"ANegativeLowHalf", 0x0001FFFE, 0x0123, false},
                      LocationCase{"NoLocation", 0, 0, true},
                      LocationCase{"NoLocationInTheLowHalf", 0x00030000, 0, true}),
    [](const auto& test) { return test.param.name; });

// The list starts empty here, so the first call also has to make its head.
TEST_F(LocationListAdd, TheSameObjectTwiceIsListedTwice) {
  game_call_address(kRoutine, kObject, 1);
  game_call_address(kRoutine, kObject, 1);
  EXPECT_EQ(list_data(rd32(kAddedList)), (std::vector<std::uint32_t>{kObject, kObject}));
}

}  // namespace

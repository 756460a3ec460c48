/*
 * Serves object descriptions and scripts to the game's loaders from bytes that a test supplies.
 * Set-up writes the name formats into guest memory, while the add methods store blobs in
 * `g_resource_blobs` under names built here. The two must stay in step: a change to a format poked
 * in `SetUp` needs the same change in the host-side names, or the lookup finds no blob.
 */
#include "tests/game/support/object_test.h"

#include <cstdio>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kLoadedName = 0x00500000;
constexpr std::string_view kNumberTableText = "OBJECTS.TBL";

// Uppercase hex without padding: id 0x1A with ".OBJ" gives "1A.OBJ".
std::string hex_name(std::uint32_t id, std::string_view extension) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", id);
  return std::string(text) + std::string(extension);
}

}  // namespace

void ObjectTest::SetUp() {
  WorldTest::SetUp();
  poke_text(kDescriptionNameFormat, "%X.OBJ");
  poke_text(kScriptNameFormat, "%X.SCR");
  poke_text(kNumberTableName, kNumberTableText);
  poke_text(kNumberTableFormat, "%d");
  wr32(kCurrentLocation, kTestLocation);
  fake_neighbour(GameFn::object_setup_sprite);
}

std::string ObjectTest::description_name(std::uint32_t id) { return hex_name(id, ".OBJ"); }
std::string ObjectTest::script_name(std::uint32_t id) { return hex_name(id, ".SCR"); }

void ObjectTest::add_description(std::uint32_t id, const Bytes& bytes) {
  g_resource_blobs.blobs[description_name(id)] = bytes;
}

void ObjectTest::add_script(std::uint32_t id, const Bytes& bytes) {
  g_resource_blobs.blobs[script_name(id)] = bytes;
}

void ObjectTest::add_number_table(std::string_view text) {
  g_resource_blobs.blobs[std::string(kNumberTableText)] = Bytes(text.begin(), text.end());
}

std::uint32_t ObjectTest::load_description(const Bytes& bytes) {
  add_description(1, bytes);
  poke_text(kLoadedName, description_name(1));
  return game_call<GameFn::object_desc_load>(kLoadedName);
}

// Each list entry holds its instruction list at +4, and an instruction's first word is read as its
// signed value. A group without instructions still adds an entry, so the result lines up with the
// list.
std::vector<std::int32_t> ObjectTest::group_values(std::uint32_t groups) {
  std::vector<std::int32_t> values;
  for (const std::uint32_t entry : list_data(groups)) {
    const std::vector<std::uint32_t> instructions = list_data(rd32(entry + 4));
    values.push_back(instructions.empty() ? -1 : rds32(instructions.front()));
  }
  return values;
}

void ObjectTest::expect_malformed(std::string_view name, std::string_view reader) {
  // A failed assertion returns from this helper before the vector is indexed, but the calling test
  // carries on.
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message),
            "Malformed resource " + std::string(name));
  // The last two lines: the message with the address of the read, then the
  // reader.
  ASSERT_GE(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(peek_text(g_service_fakes.prints.back().at(1)), reader);
}

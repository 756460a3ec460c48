// Objects loaded from descriptions served by the resource blob fakes: the
// resource names come from formats poked at the addresses where the game's
// data holds them, the location record is a block of its own, and the
// object's sprite set-up is a recorder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/support/description_builder.h"
#include "tests/game/support/field_bytes.h"
#include "tests/game/support/world_test.h"

// The location record of the tests, and the texts of the game's data that
// name resources: the formats of a description's and a script resource's
// name (the id in hex), the number table's name and its entry format.
inline constexpr std::uint32_t kTestLocation = 0x00900000;
inline constexpr std::uint32_t kDescriptionNameFormat = 0x50052F;
inline constexpr std::uint32_t kScriptNameFormat = 0x4FEB54;
inline constexpr std::uint32_t kNumberTableName = 0x4FED68;
inline constexpr std::uint32_t kNumberTableFormat = 0x4FEDF5;

class ObjectTest : public WorldTest {
 protected:
  void SetUp() override;

  static std::string description_name(std::uint32_t id);
  static std::string script_name(std::uint32_t id);
  // The resources of object `id`, and the number table's text.
  static void add_description(std::uint32_t id, const Bytes& bytes);
  static void add_script(std::uint32_t id, const Bytes& bytes);
  static void add_number_table(std::string_view text);

  // `object_desc_load` of the description `bytes`, under the name of id 1.
  static std::uint32_t load_description(const Bytes& bytes);
  // The value of the first instruction of each group of a script list (-1
  // for a group without one).
  static std::vector<std::int32_t> group_values(std::uint32_t groups);
  // The game ended naming the resource `name`, the reader being `reader`.
  static void expect_malformed(std::string_view name, std::string_view reader);
};

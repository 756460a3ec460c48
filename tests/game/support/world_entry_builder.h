// The world entry resource as tests build it: the 512 cells (`WorldEntry`,
// each holding its own index), every cell's systems and objects, the cell
// and system feature records and the text area behind them, with text
// offsets as the resource stores them;
// and the same tables placed in guest memory already linked, as the loader
// leaves them, for tests of the code that reads the tables.
//
//   WorldEntryPlan world;
//   world.cells[3 + 8 * 5].systems.push_back({.seed = 77, .name = "Vela"});
//   world.system_features.push_back({.cell = 3 + 8 * 5, .system = 0, .type = 0x83});
//   serve_resource("WORLD.DAT", world.resource());
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/records/world_records.h"
#include "tests/support/bytes.h"

struct SystemPlan {
  std::int16_t place = 0;
  std::uint8_t type = 0;
  std::uint32_t seed = 0;
  std::int32_t key[3] = {0, 0, 0};
  std::string name = "Sol";
  std::uint8_t flags = 0;
  std::int16_t class_code = 0;
  std::int16_t tenths = 0;
  std::int16_t spacing_base = 0;
  std::optional<std::string> display_name = std::nullopt;
  std::optional<std::string> designated_planet = std::nullopt;
  std::optional<std::string> override_text = std::nullopt;
};

struct CellObjectPlan {
  std::uint8_t kind = 'A';
  std::uint32_t seed = 0;
  std::int16_t quantity = 0;
  std::string name = "Cache";
  std::int16_t place = 0;
  std::int32_t position[3] = {0, 0, 0};
};

struct CellPlan {
  std::optional<std::string> name = std::nullopt;
  std::vector<SystemPlan> systems = {};
  std::vector<CellObjectPlan> objects = {};
};

struct CellFeaturePlan {
  std::int32_t cell = 0;
  std::uint8_t type = 0;
  std::string name = "Cloud";
  std::int16_t place = 0;
  std::int32_t position[3] = {0, 0, 0};
};

struct SystemFeaturePlan {
  std::int16_t cell = 0;
  std::int8_t system = 0;
  std::uint8_t type = 0;
  std::uint8_t value = 0;
  std::int16_t place = 0;
  std::string name = "Gate";
};

// Where each part of a resource lies, as offsets from its start.
struct WorldEntryLayout {
  std::uint32_t objects, feature_counts, cell_features, system_features, texts, size;
};

struct WorldEntryPlan {
  // Cells by index (x + 8y + 64z); the others have no systems or objects.
  std::map<std::int32_t, CellPlan> cells;
  std::vector<CellFeaturePlan> cell_features;
  std::vector<SystemFeaturePlan> system_features;

  // The resource's bytes, and where its parts lie.
  Bytes resource() const;
  WorldEntryLayout layout() const;
};

// The offset in a resource of the `index`-th system of `cell`, and of its
// objects.
std::uint32_t system_offset(const WorldEntryPlan& plan, std::int32_t cell, std::int32_t index);
std::uint32_t cell_object_offset(const WorldEntryPlan& plan, std::int32_t cell, std::int32_t index);

// The plan's tables written at `address` and linked as the loader links
// them (object type values read from the type table of the guest image);
// answers the address, which is also stored at the world tables pointer.
std::uint32_t place_world_tables(const WorldEntryPlan& plan, std::uint32_t address);

// The `index`-th system and object of `cell` in linked tables.
SystemEntry linked_system(std::uint32_t tables, std::int32_t cell, std::int32_t index);
CellObject linked_cell_object(std::uint32_t tables, std::int32_t cell, std::int32_t index);

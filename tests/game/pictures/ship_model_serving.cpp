/*
 * Puts a ship's model, texture table and pictures into the shared in-memory resource members,
 * replacing an entry already held under the same name.
 */
#include "tests/game/pictures/ship_model_files.h"
#include "tests/game/support/memory_resources.h"

void serve_ship_model_files(const ShipModelFiles& files, const std::string& name) {
  g_memory_resources.members[name + ".3D"] = files.model;
  g_memory_resources.members[name + ".TEX"] = files.texture_table;
  for (const ShipModelFiles::Member& picture : files.pictures)
    g_memory_resources.members[picture.name] = picture.file;
}

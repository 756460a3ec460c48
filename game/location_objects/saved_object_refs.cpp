/*
 * Decides whether a saved id can be loaded, letting references outside 0 to `kLastObjectId`, and
 * `kActingObjectRef`, pass without a description.
 */
#include "game/location_objects/saved_object_refs.h"

#include "game/location_objects/object_loading.h"
#include "game/records/object_records.h"

bool saved_object_loadable(std::int32_t id) {
  return object_description_exists(static_cast<std::uint32_t>(id));
}

bool saved_reference_resolvable(std::int32_t ref) {
  if (ref < 0 || ref > kLastObjectId || ref == kActingObjectRef) return true;
  return saved_object_loadable(ref);
}

// Taking objects out of the loaded world: what the object does stops, its
// changes go to the record pool, and everything it owns is freed with its
// record, unless the location keeps it.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Cancels the object's walk and queued actions; unless the location keeps
// it (carried, scene 112 of location 0, or accompanying), commits its
// changes, unlinks it from every list and frees it: the record must not be
// used afterwards.
void object_deactivate(std::uint32_t object);
// Deactivates every loaded object and empties the list of loaded objects;
// kept objects stay allocated in the location's lists.
void objects_deactivate_all();

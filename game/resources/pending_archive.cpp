// Until these game functions are built the table holds none of them, so
// each one still stops the program naming itself when it is reached.
#include "game/resources/resource_bindings.h"

std::span<const GameBinding> archive_bindings() { return {}; }

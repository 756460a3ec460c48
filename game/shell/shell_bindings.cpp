#include "game/shell/shell_bindings.h"

std::span<const GameBinding> shell_bindings() { return {}; }

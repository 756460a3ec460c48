// The video library's game functions, bound in the function table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The interrupt calls, selectors and far memory, VESA queries, bank
// switching, locking and the video driver file.
std::span<const GameBinding> video_library_bindings();

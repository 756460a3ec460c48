// The game functions of the picture and model library that are built,
// bound in the function table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The file layer and the GIF, IFF ILBM and PCX decoders.
std::span<const GameBinding> picture_file_bindings();

// The picture cache and the cache lists, the models, their texture tables
// and the model lists, the 3D view's buffers and the library's fatal exit.
std::span<const GameBinding> picture_cache_bindings();

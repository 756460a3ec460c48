// The movie streaming functions, bound under their guest addresses: the
// file and chunk reader, the movie sound and the stream control.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> movie_stream_bindings();

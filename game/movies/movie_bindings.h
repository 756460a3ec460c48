// The movie decoding and output functions, bound under their guest
// addresses: the decoder's tables, the DAC palette and inverse colour map,
// the movie output's set-up, the frame decoder with its two continuations,
// the per-frame screen output with its pixel routines, and the doubled
// output of the banked screens with its locks.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> movie_decoding_bindings();

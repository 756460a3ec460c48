// The movie decoding functions, bound under their guest addresses: the
// decoder's tables, the DAC palette and inverse colour map, the movie
// output's set-up and the frame decoder with its two continuations.
#pragma once

#include <span>

#include "game/binding/function_table.h"

std::span<const GameBinding> movie_decoding_bindings();

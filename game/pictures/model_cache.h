// The model cache: 3D model files loaded into one block each, their offsets
// turned into guest pointers, shared by name; and the part flags that hide
// parts of a model.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The `Model` of the model file `name` (the model prefix followed by the
// name, else the bare name): a model already cached gains a user; otherwise
// the file is read, checked and relocated into a new block entered into the
// cache, and a model with a drawing script has its part flags cleared and
// the script's load code run. Never 0: a file that does not open, has
// another version or counts, or whose image is damaged ends the game with
// the library's load report.
std::uint32_t model_load(std::uint32_t name);
// Enters `model` at the head of the model list under `name` with one user;
// an entry that cannot be allocated ends the game with the load report.
void model_cache_add(std::uint32_t model, std::uint32_t name);
// Takes one user off the model's entry; the last one frees the model with
// its palette and texture table. A model not in the list is left alone.
void model_release(std::uint32_t model);
// Hides (sets the flag of) or shows (clears it) part `part` of the model;
// an index outside the model's parts is ignored.
void model_mark_part_hidden(std::uint32_t model, std::int32_t part);
void model_clear_part_hidden(std::uint32_t model, std::int32_t part);

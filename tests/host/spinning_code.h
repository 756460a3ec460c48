// Code that spins, laid in a section of its own so that a test knows which
// instruction addresses are its.
#pragma once

#include <atomic>
#include <cstdint>

// Spins until `stop` is set.
void spin_until(const std::atomic<bool>& stop);

// True when `address` lies in the code of spin_until.
bool in_spinning_code(std::uintptr_t address);

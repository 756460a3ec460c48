// The entry of a fuzz target, written
//   FUZZ_TARGET(<target>)(const std::uint8_t* data, std::size_t size) { ... }
// With libFuzzer every target is a program of its own, entered through
// libFuzzer's LLVMFuzzerTestOneInput. The replay program of the checked tree
// (replay_main.cpp) holds every target, so there each entry is named
// fuzz_target::<target>, and the program picks it by the target's name.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef MERIX_FUZZ_REPLAY
#define FUZZ_TARGET(target)                                           \
  namespace fuzz_target {                                             \
  int target(const std::uint8_t* data, std::size_t size);             \
  }                                                                   \
  int fuzz_target::target
#else
#define FUZZ_TARGET(target) extern "C" int LLVMFuzzerTestOneInput
#endif

// Damaged copies of a resource, for tests that feed them to its parser: each
// mutant takes one to three changes, each a cut at a random place, a word of
// the parser's grammar written over two bytes, or a random byte.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/bytes.h"

class ResourceMutator {
 public:
  // The same seed gives the same mutants.
  ResourceMutator(std::uint32_t seed, std::vector<std::uint16_t> words)
      : random_(seed), words_(std::move(words)) {}

  Bytes mutant(const Bytes& original);

 private:
  std::mt19937 random_;
  std::vector<std::uint16_t> words_;
};

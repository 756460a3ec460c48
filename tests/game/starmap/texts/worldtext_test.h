// A guest machine for the world's texts and bodies: the object world's fakes
// (allocation, fatal error, resources by name), the world text buffer and
// the place flag words in place, and the guest addresses of the world's
// texts and tables that the tests poke.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tests/game/support/world_test.h"

class WorldTextTest : public WorldTest {
 protected:
  void SetUp() override;

  static constexpr std::uint32_t kPlaceFlagWords = 0x00200000;
  static constexpr std::uint32_t kWorldTextBuffer = 0x00210000;
  // The place number of the tests' system.
  static constexpr std::int16_t kPlace = 40;
  // The table of spacing factors of the planet numbers.
  static constexpr std::uint32_t kSpacingFactors = 0x56053A;
  // Where tests place records of their own.
  static constexpr std::uint32_t kRecords = 0x00300000;

  static void set_place_flags(std::int16_t place, std::uint16_t flags);

  // Replaces `random_scaled` by draws that answer `values` in turn (a draw
  // past them fails the test and answers 0).
  void script_draws(std::vector<std::uint32_t> values);
  // The n of each `random_scaled` call so far.
  std::vector<std::uint32_t> draws_asked() const;
  // The text that the world text buffer holds.
  static std::string world_text();

 private:
  std::deque<std::uint32_t> scripted_;
};

// The run-time library's generator as the tests model it: srand(seed), then
// each rand() and the random_scaled(n) made of it.
class LibraryDraws {
 public:
  explicit LibraryDraws(std::uint32_t seed) : seed_(seed) {}
  std::uint32_t rand() {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) & 0x7FFF;
  }
  std::uint32_t scaled(std::uint32_t n) { return ((rand() & 0xFF) * n + 128) >> 8; }
  std::uint32_t seed() const { return seed_; }

 private:
  std::uint32_t seed_;
};

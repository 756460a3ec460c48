// The profiler's table of samples: how often each sampled instruction was
// seen, by its offset from the program's load address.
//
// An offset's home slot comes from a multiplicative hash of its 16-byte
// block; it takes the first slot from there on (at most 64 probes, wrapping
// round the table) that holds it already or is empty. When all 64 are taken
// by other offsets the sample is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ProfileTable {
 public:
  static constexpr std::uint32_t kSlots = 0x100000;
  static constexpr std::uint32_t kProbes = 64;

  // Both arrays, 8 MB in all, zero.
  ProfileTable();

  static constexpr std::uint32_t home_slot(std::uint32_t offset) {
    return ((offset >> 4) * 0x9E3779B1u) >> 12;
  }

  // Counts one sample of `offset`; false when it was dropped.
  bool record(std::uint32_t offset);

  // A slot is empty while its count is 0.
  std::uint32_t offset_in(std::uint32_t slot) const { return offsets_[slot]; }
  std::uint32_t count_in(std::uint32_t slot) const { return counts_[slot]; }

  // One line "<offset in hex> <count>\n" for each used slot, in slot order.
  std::string text() const;

 private:
  std::unique_ptr<std::uint32_t[]> offsets_;
  std::unique_ptr<std::uint32_t[]> counts_;
};

// A guest machine with the formatting, string, character and number routines
// of the run-time library bound, and a scratch area in guest memory where a
// test lays out its texts, buffers and argument lists.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/game/crt/guest_scratch.h"
#include "tests/support/guest_machine_test.h"

class GuestArgument;

class CrtTextTest : public GuestMachineTest, protected GuestScratch {
 protected:
  CrtTextTest() : GuestScratch(kScratchArea) {}
  void SetUp() override;

  // An argument list as the guest lays it out: words, doubles as two words,
  // texts copied into the scratch area and passed by their address.
  std::uint32_t guest_argument_list(const std::vector<GuestArgument>& arguments);

 private:
  static constexpr std::uint32_t kScratchArea = 0x00900000;
};

// One value of a guest argument list: a word, or a double of two words.
class GuestArgument {
 public:
  GuestArgument(std::int32_t value) : word_(static_cast<std::uint32_t>(value)) {}
  GuestArgument(std::uint32_t value) : word_(value) {}
  GuestArgument(long value) : word_(static_cast<std::uint32_t>(value)) {}
  GuestArgument(double value) : real_(value), is_real_(true) {}
  // A text is copied into guest memory when the list is laid out.
  GuestArgument(const char* text) : text_(text) {}

  std::uint32_t word() const { return word_; }
  double real() const { return real_; }
  bool is_real() const { return is_real_; }
  const char* text() const { return text_; }

 private:
  std::uint32_t word_ = 0;
  double real_ = 0;
  bool is_real_ = false;
  const char* text_ = nullptr;
};

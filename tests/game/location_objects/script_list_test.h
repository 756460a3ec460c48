// Script lists parsed from guest memory: the list is put so that it ends at a
// 64 KB block boundary above the memory committed at start, so a read past
// its end commits the next block and shows in the log.
#pragma once

#include <cstdint>
#include <string>

#include "tests/game/support/description_builder.h"
#include "tests/game/support/world_test.h"

inline constexpr std::uint32_t kResourceEnd = 0x10010000;
inline constexpr std::uint32_t kResourceName = 0x00500000;
inline constexpr std::uint32_t kCursor = 0x00500100;
inline constexpr const char* kMalformedMessage = "Malformed resource SCRIPTS.DSC";

class ScriptListTest : public WorldTest {
 protected:
  void SetUp() override;

  // Puts `bytes` before kResourceEnd and calls `object_desc_parse` on them,
  // with the bound set to them unless `bounded` is false; returns the list.
  std::uint32_t parse(const Bytes& bytes, bool bounded = true);
  // How far the stream pointer moved.
  std::uint32_t consumed() const;
  std::uint32_t start() const { return start_; }
  bool read_past_the_resource() const;

  // The groups of a list as text: each entry in brackets with its trigger
  // key ("t3") and its instructions as opcode.value ("6.2"), a question with
  // its two answer lists in braces ("11.1{5.2}{}").
  static std::string summary(std::uint32_t groups);
  static std::string instructions_text(std::uint32_t head);

 private:
  std::uint32_t start_ = 0;
};

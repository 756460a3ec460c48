/*
 * Keeps edits of a guest text inside its buffer by measuring the text anew at each append and
 * passing on only the room left.
 */
#include "game/crt/bounded_text.h"

#include <algorithm>

#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"

void BoundedText::clear() const { guest_zero_range(address_, capacity_); }

void BoundedText::copy(std::uint32_t source) const {
  copy_guest_text_bounded(address_, source, capacity_);
}

void BoundedText::append(std::uint32_t source) const {
  const std::uint32_t used = length();
  copy_guest_text_bounded(address_ + used, source, capacity_ - used);
}

void BoundedText::append(std::string_view text) const {
  const std::uint32_t used = length();
  // One byte stays back for the terminator: a capacity of 16 with 10 used leaves room for 5
  // characters.
  const std::uint32_t room = capacity_ - 1 - used;
  write_guest_text(address_ + used, text.substr(0, std::min<std::size_t>(text.size(), room)));
}

void BoundedText::append_slot(std::uint32_t slot) const {
  const std::uint32_t text = rd32(slot);
  if (text != 0) append(text);
}

std::uint32_t BoundedText::length() const { return guest_text_length(address_, capacity_ - 1); }

// Typed views of records and globals in guest memory.
//
// A GuestField is one value of a known type at a guest address; a view of a
// record derives from GuestRecord and names each of its fields once, by its
// offset, so that every user of the record reaches the same bytes. Values go
// through the accessors of guest_memory.h, which allow any alignment.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

template <typename T>
class GuestField {
 public:
  constexpr explicit GuestField(std::uint32_t address) : address_(address) {}

  constexpr std::uint32_t address() const { return address_; }
  T get() const { return guest_read<T>(address_); }
  void set(T value) const { guest_write(address_, value); }

 private:
  std::uint32_t address_;
};

class GuestRecord {
 public:
  constexpr explicit GuestRecord(std::uint32_t address) : address_(address) {}

  constexpr std::uint32_t address() const { return address_; }

 protected:
  template <typename T>
  constexpr GuestField<T> field(std::uint32_t offset) const {
    return GuestField<T>(address_ + offset);
  }
  // A record embedded in this one.
  template <typename View>
  constexpr View record(std::uint32_t offset) const {
    return View(address_ + offset);
  }

 private:
  std::uint32_t address_;
};

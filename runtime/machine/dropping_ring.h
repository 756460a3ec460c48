// A ring of N slots for input on its way to the game: one slot always stays
// free, so that equal indexes mean empty and N - 1 values can wait; a push
// onto a full ring is dropped.
#pragma once

#include <array>
#include <cstddef>

template <typename T, std::size_t N>
class DroppingRing {
 public:
  void push(T value) {
    const std::size_t after = next(write_);
    if (after == read_) return;
    slots_[write_] = value;
    write_ = after;
  }

  bool empty() const { return read_ == write_; }
  // The oldest value; only when not empty.
  const T& front() const { return slots_[read_]; }
  // Takes the oldest value out; only when not empty.
  void pop() { read_ = next(read_); }

 private:
  static std::size_t next(std::size_t slot) { return (slot + 1) % N; }

  std::array<T, N> slots_{};
  std::size_t write_ = 0;
  std::size_t read_ = 0;
};

// The inflate's input: the bit buffer and its count as working copies, filled
// a byte at a time from the archive reader's input buffer.
//
// The byte step lowers the member's compressed count; once that was used up
// the input has ended, so nothing past the member is ever read. Otherwise it
// takes the next byte of the input buffer, or asks the reader to refill the
// buffer when it is empty. The reader's counts and read pointer are copied
// into locals while the decoder runs and published back to the guest before
// each call out and when the decoder returns, whatever its result.
#pragma once

#include <cstdint>

#include "game/resources/archive_state.h"
#include "game/resources/inflate_state.h"
#include "runtime/machine/guest_memory.h"

// The reader's input state, as it is handed to a refill and back.
struct ReaderInput {
  std::int32_t compressed_left;
  std::int32_t unread;
  std::uint32_t read_pointer;
};

inline ReaderInput load_reader_input() {
  return {rds32(kCompressedLeft), rds32(kInputUnread), rd32(kInputReadPointer)};
}

inline void publish_reader_input(const ReaderInput& input) {
  wr32(kCompressedLeft, static_cast<std::uint32_t>(input.compressed_left));
  wr32(kInputUnread, static_cast<std::uint32_t>(input.unread));
  wr32(kInputReadPointer, input.read_pointer);
}

// Publishes `input`, lets the reader refill its buffer and returns the byte
// it gives (-1 at the end of the input) with the reader's state after it.
struct RefillResult {
  std::int32_t byte;
  ReaderInput input;
};
RefillResult refill_input(ReaderInput input);

class InflateInput {
 public:
  InflateInput()
      : base_(guest_ptr(0)),
        buffer_(rd32(kBitBuffer)),
        count_(rd32(kBitCount)),
        reader_(load_reader_input()) {}
  ~InflateInput() { publish_reader_state(); }
  InflateInput(const InflateInput&) = delete;
  InflateInput& operator=(const InflateInput&) = delete;

  // Makes at least n bits present; false when the input ends first.
  bool need(std::uint32_t n) {
    while (count_ < n) {
      if (reader_.compressed_left-- <= 0) return false;
      std::uint32_t byte;
      if (--reader_.unread >= 0) {
        byte = base_[reader_.read_pointer++];
      } else {
        const RefillResult refill = refill_input(reader_);
        reader_ = refill.input;
        if (refill.byte < 0) return false;
        byte = static_cast<std::uint32_t>(refill.byte) & 0xFF;
      }
      buffer_ |= byte << count_;
      count_ += 8;
    }
    return true;
  }
  // Makes up to n bits present for a table lookup. The code looked up and what
  // follows it may be shorter than the table's width at the end of the input,
  // so running out is no failure here: the missing bits read as 0, and the
  // lookup fails only when the entry it finds uses more than count() bits.
  void need_for_lookup(std::uint32_t n) { static_cast<void>(need(n)); }
  // The bits present, next bit in bit 0.
  std::uint32_t bits() const { return buffer_; }
  std::uint32_t count() const { return count_; }
  void drop(std::uint32_t n) {
    buffer_ >>= n;
    count_ -= n;
  }
  // Writes the bit buffer and its count back to the decoder's globals.
  void store_bits() const {
    wr32(kBitBuffer, buffer_);
    wr32(kBitCount, count_);
  }
  void publish_reader_state() const { publish_reader_input(reader_); }

 private:
  const std::uint8_t* base_;
  std::uint32_t buffer_;
  std::uint32_t count_;
  ReaderInput reader_;
};

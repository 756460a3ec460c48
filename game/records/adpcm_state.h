// The 4-bit ADPCM decoders' record of one channel and the two tables of the
// executable image that they step through.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Index adjustments: 16 signed bytes, indexed by the whole 4-bit code.
inline constexpr std::uint32_t kAdpcmIndexAdjustments = 0x435A52;
// Step sizes: 89 signed 16-bit values, indexed by the step index.
inline constexpr std::uint32_t kAdpcmStepSizes = 0x435A62;
inline constexpr std::int32_t kAdpcmLastStepIndex = 88;

// What a decoder keeps of one channel between two calls (16 bytes, in the
// caller's memory); the two-channel decoder takes two records one after the
// other, channel 0 first.
class AdpcmState : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  // The output width that selects signed 16-bit samples; any other value
  // selects unsigned 8-bit ones.
  static constexpr std::uint16_t kSixteenBitOutput = 16;
  using GuestRecord::GuestRecord;

  // The last sample value, -32768 to 32767.
  constexpr GuestField<std::int32_t> predictor() const { return field<std::int32_t>(0); }
  // Two channels only: the byte whose high nibble is still to be used.
  constexpr GuestField<std::uint16_t> pending_byte() const { return field<std::uint16_t>(4); }
  constexpr GuestField<std::int16_t> step() const { return field<std::int16_t>(8); }
  // 0 to 88.
  constexpr GuestField<std::int16_t> step_index() const { return field<std::int16_t>(10); }
  // Read from channel 0's record only.
  constexpr GuestField<std::uint16_t> output_width() const { return field<std::uint16_t>(12); }
  // Two channels only: toggled before each of the channel's samples; 1 takes
  // the low nibble of a newly read byte, 0 the high nibble of the pending one.
  constexpr GuestField<std::uint8_t> nibble_phase() const { return field<std::uint8_t>(14); }

  constexpr AdpcmState second_channel() const { return record<AdpcmState>(kBytes); }

  // A sound's first sample: predictor 0, step 7, step index 0, the output
  // width the driver plays, and the two-channel phase cleared.
  void start(std::uint16_t width) const {
    predictor().set(0);
    step().set(kStartStep);
    step_index().set(0);
    output_width().set(width);
    field<std::uint16_t>(14).set(0);  // the nibble phase and the byte after it
  }

 private:
  static constexpr std::int16_t kStartStep = 7;
};

// The driver library's sample control table: for each of the five driver
// slots a row of 32 far pointers to per-sample records, and the small
// accessors that read and write one setting of one sample of one driver.
//
// A driver number outside 0..4 or a sample handle outside 0..31 reads as a
// slot not in use: getters and setters answer 0 and write nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kSosSampleTable = 0x586B20;
inline constexpr std::uint32_t kSosDriverRecordTable = 0x586EFE;
inline constexpr std::uint32_t kSosDriverSlots = 5;
inline constexpr std::uint32_t kSosSamplesPerDriver = 32;
inline constexpr std::uint32_t kSosFarPointerBytes = 6;
inline constexpr std::uint32_t kSosSampleRowBytes = kSosSamplesPerDriver * kSosFarPointerBytes;
inline constexpr std::uint32_t kSosSampleSlotBytes = 108;

// The flag word's bits.
inline constexpr std::uint16_t kSosSampleInUse = 0x8000;
inline constexpr std::uint16_t kSosSampleHeld = 0x1000;  // in use, yet not reported active

// The answer of `sos_sample_is_active` for a sample handle of 32 or more.
inline constexpr std::uint32_t kSosBadHandle = 10;

// One sample's record, as far as the accessors touch it.
class SosSampleSlot : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  GuestField<std::uint16_t> flags() const { return field<std::uint16_t>(48); }
  GuestField<std::int16_t> setting_a() const { return field<std::int16_t>(50); }
  GuestField<std::int16_t> sample_id() const { return field<std::int16_t>(52); }
  GuestField<std::int16_t> setting_b() const { return field<std::int16_t>(54); }
  GuestField<std::int16_t> setting_c() const { return field<std::int16_t>(56); }
  GuestField<std::int32_t> setting_d() const { return field<std::int32_t>(68); }
  GuestField<std::int16_t> setting_e() const { return field<std::int16_t>(84); }
  GuestField<std::int16_t> setting_f() const { return field<std::int16_t>(86); }
};

// The record that the table's entry (driver, sample) points at, reached
// through GS; none outside the table.
std::optional<SosSampleSlot> sos_sample_slot(std::uint32_t driver, std::uint32_t sample);

// Empty routines that mark the start and the end of the accessors' code.
void sos_sample_api_begin();
void sos_sample_api_end();

// The first 32-bit value of the record that the driver's entry of the
// driver record table points at; 0 for a driver outside the table.
std::uint32_t sos_get_driver_word(std::uint32_t driver);

// Getters answer the setting, sign-extended; setters write the value's low
// 16 bits (all 32 for setting D) and answer the old setting. Both answer 0
// and write nothing for a slot not in use.
std::uint32_t sos_set_setting_a(std::uint32_t driver, std::uint32_t sample, std::uint32_t value);
std::uint32_t sos_get_setting_a(std::uint32_t driver, std::uint32_t sample);
std::uint32_t sos_set_setting_b(std::uint32_t driver, std::uint32_t sample, std::uint32_t value);
std::uint32_t sos_get_setting_b(std::uint32_t driver, std::uint32_t sample);
std::uint32_t sos_get_setting_c(std::uint32_t driver, std::uint32_t sample);
std::uint32_t sos_get_setting_e(std::uint32_t driver, std::uint32_t sample);
std::uint32_t sos_set_setting_f(std::uint32_t driver, std::uint32_t sample, std::uint32_t value);
std::uint32_t sos_get_setting_f(std::uint32_t driver, std::uint32_t sample);
std::uint32_t sos_set_setting_d(std::uint32_t driver, std::uint32_t sample, std::uint32_t value);
std::uint32_t sos_get_setting_d(std::uint32_t driver, std::uint32_t sample);

// The sample id, whether the slot is in use or not.
std::uint32_t sos_get_sample_id(std::uint32_t driver, std::uint32_t sample);

// The lowest sample handle whose slot, in use or not, holds `id`; -1 when
// none does.
std::uint32_t sos_find_sample_by_id(std::uint32_t driver, std::uint32_t id);

// 1 when the slot is in use and not held, 0 when not, 10 for a sample handle
// of 32 or more.
std::uint32_t sos_sample_is_active(std::uint32_t driver, std::uint32_t sample);

// Fills the row at data-segment offset `row` with 32 far pointers to records
// 108 bytes apart from `first`, in the data segment. `selector` is loaded
// into ES for the routine's run only and changes nothing written.
void sos_fill_sample_row(std::uint32_t row, std::uint32_t first, std::uint32_t selector);

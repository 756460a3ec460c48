/*
 * Looks up a sample's record through the table of far pointers and reads or writes single fields
 * of it. The setting accessors share two templates, which check the in-use flag and take the field
 * as a member pointer. The id and activity queries go to sos_sample_slot directly, because they
 * also have an answer for slots not in use. Each lookup inside the table loads GS, and the
 * callee_saved guard does not put it back.
 */
#include "game/sosdriver/sample_table.h"

#include <optional>

#include "game/sosdriver/library_registers.h"
#include "game/sosdriver/machine_services.h"

namespace {

constexpr std::uint32_t kSosNoSample = 0xFFFFFFFF;

// A 16-bit field widens with its sign on the way in, so a stored -2 is answered as 0xFFFFFFFE.
std::uint32_t sos_sign_extended(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Joins two refusals, a number outside the table and a slot whose in-use bit is clear, so callers
// test only once.
std::optional<SosSampleSlot> sos_slot_in_use(std::uint32_t driver, std::uint32_t sample) {
  const std::optional<SosSampleSlot> slot = sos_sample_slot(driver, sample);
  if (!slot || (slot->flags().get() & kSosSampleInUse) == 0) return std::nullopt;
  return slot;
}

// Names a field by its accessor in SosSampleSlot; T follows from the accessor, so one template
// serves 16-bit and 32-bit settings.
template <typename T>
using SosSlotSetting = GuestField<T> (SosSampleSlot::*)() const;

template <typename T>
std::uint32_t get_sos_setting(std::uint32_t driver, std::uint32_t sample,
                              SosSlotSetting<T> setting) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  const std::optional<SosSampleSlot> slot = sos_slot_in_use(driver, sample);
  // An answer of 0 may mean a setting of 0 or a slot not in use; the caller cannot tell them
  // apart.
  return slot ? sos_sign_extended(((*slot).*setting)().get()) : 0;
}

template <typename T>
std::uint32_t set_sos_setting(std::uint32_t driver, std::uint32_t sample, std::uint32_t value,
                              SosSlotSetting<T> setting) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  const std::optional<SosSampleSlot> slot = sos_slot_in_use(driver, sample);
  if (!slot) return 0;
  const GuestField<T> field = ((*slot).*setting)();
  // Read before the write, since the old value is the answer. For a 16-bit field, a value of
  // 0x12345 is then stored as 0x2345.
  const std::uint32_t old = sos_sign_extended(field.get());
  field.set(static_cast<T>(value));
  return old;
}

}  // namespace

std::optional<SosSampleSlot> sos_sample_slot(std::uint32_t driver, std::uint32_t sample) {
  // The numbers are unsigned, so a negative one passed in is very large and is refused here too.
  if (driver >= kSosDriverSlots || sample >= kSosSamplesPerDriver) return std::nullopt;
  // Rows are 192 bytes and entries 6: driver 2, sample 3 lies 2 * 192 + 3 * 6 = 402 bytes in, at
  // 0x586CB2.
  const std::uint32_t entry =
      kSosSampleTable + driver * kSosSampleRowBytes + sample * kSosFarPointerBytes;
  return SosSampleSlot(follow_sos_far_pointer(rd16(entry + 4), rd32(entry)));
}

// Only their addresses matter: they bound the accessors' code for its lock.
void sos_sample_api_begin() {}
void sos_sample_api_end() {}

std::uint32_t sos_get_driver_word(std::uint32_t driver) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  if (driver >= kSosDriverSlots) return 0;
  // This table has one far pointer per driver, so the step is 6 bytes, not a whole row.
  const std::uint32_t entry = kSosDriverRecordTable + driver * kSosFarPointerBytes;
  return rd32(follow_sos_far_pointer(rd16(entry + 4), rd32(entry)));
}

std::uint32_t sos_set_setting_a(std::uint32_t driver, std::uint32_t sample, std::uint32_t value) {
  return set_sos_setting(driver, sample, value, &SosSampleSlot::setting_a);
}
std::uint32_t sos_get_setting_a(std::uint32_t driver, std::uint32_t sample) {
  return get_sos_setting(driver, sample, &SosSampleSlot::setting_a);
}
std::uint32_t sos_set_setting_b(std::uint32_t driver, std::uint32_t sample, std::uint32_t value) {
  return set_sos_setting(driver, sample, value, &SosSampleSlot::setting_b);
}
std::uint32_t sos_get_setting_b(std::uint32_t driver, std::uint32_t sample) {
  return get_sos_setting(driver, sample, &SosSampleSlot::setting_b);
}
std::uint32_t sos_get_setting_c(std::uint32_t driver, std::uint32_t sample) {
  return get_sos_setting(driver, sample, &SosSampleSlot::setting_c);
}
std::uint32_t sos_get_setting_e(std::uint32_t driver, std::uint32_t sample) {
  return get_sos_setting(driver, sample, &SosSampleSlot::setting_e);
}
std::uint32_t sos_set_setting_f(std::uint32_t driver, std::uint32_t sample, std::uint32_t value) {
  return set_sos_setting(driver, sample, value, &SosSampleSlot::setting_f);
}
std::uint32_t sos_get_setting_f(std::uint32_t driver, std::uint32_t sample) {
  return get_sos_setting(driver, sample, &SosSampleSlot::setting_f);
}
std::uint32_t sos_set_setting_d(std::uint32_t driver, std::uint32_t sample, std::uint32_t value) {
  return set_sos_setting(driver, sample, value, &SosSampleSlot::setting_d);
}
std::uint32_t sos_get_setting_d(std::uint32_t driver, std::uint32_t sample) {
  return get_sos_setting(driver, sample, &SosSampleSlot::setting_d);
}

std::uint32_t sos_get_sample_id(std::uint32_t driver, std::uint32_t sample) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // The in-use flag is left out on purpose of the lookup: an id stays readable after its slot is
  // released.
  const std::optional<SosSampleSlot> slot = sos_sample_slot(driver, sample);
  return slot ? sos_sign_extended(slot->sample_id().get()) : 0;
}

std::uint32_t sos_find_sample_by_id(std::uint32_t driver, std::uint32_t id) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  if (driver >= kSosDriverSlots) return kSosNoSample;
  for (std::uint32_t sample = 0; sample < kSosSamplesPerDriver; ++sample) {
    // The lookup cannot fail here, as driver and sample are both in range. Ids compare as
    // sign-extended 32-bit values: a stored 0x8001 matches 0xFFFF8001, not 0x8001.
    if (sos_sign_extended(sos_sample_slot(driver, sample)->sample_id().get()) == id) return sample;
  }
  return kSosNoSample;
}

std::uint32_t sos_sample_is_active(std::uint32_t driver, std::uint32_t sample) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // The handle is tested before the driver, so a bad handle answers 10 even with a bad driver,
  // while a bad driver alone answers 0.
  if (sample >= kSosSamplesPerDriver) return kSosBadHandle;
  const std::optional<SosSampleSlot> slot = sos_sample_slot(driver, sample);
  if (!slot) return 0;
  const std::uint16_t flags = slot->flags().get();
  // Held outweighs in use: flags of 0x9000 answer 0, and 0x8000 answers 1.
  if ((flags & kSosSampleHeld) != 0) return 0;
  return (flags & kSosSampleInUse) != 0 ? 1 : 0;
}

void sos_fill_sample_row(std::uint32_t row, std::uint32_t first, std::uint32_t selector) {
  // This wider guard also restores ES, which the next line loads.
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  rt_load_segment(SegmentRegister::es, static_cast<std::uint16_t>(selector));
  for (std::uint32_t k = 0; k < kSosSamplesPerDriver; ++k) {
    // Entries step by 6 bytes and records by 108: for k = 2 the entry at row + 12 receives the
    // offset first + 216.
    const std::uint32_t entry = g_cpu.ds_base + row + k * kSosFarPointerBytes;
    wr32(entry, first + k * kSosSampleSlotBytes);
    wr16(entry + 4, g_cpu.ds);
  }
}

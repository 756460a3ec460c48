// The driver library's driver files and driver slots. A driver file is a
// 44-byte header (u32 last entry index at +32) followed by entries of 48
// bytes, each followed by its image: u32 image size at +36, u32 device id at
// +40 and kind flags at +45. The loaders copy one image into a new, locked
// memory block and hand out a data and a code far pointer to it; five slots
// record device drivers, five auxiliary drivers.
//
// The file name, the header and the entry share fixed buffers: the routines
// are not reentrant.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kSosDriverPathPrefix = 0x587492;
inline constexpr std::uint32_t kSosDriverFileName = 0x5024AC;
inline constexpr std::uint32_t kSosDriverNameBuffer = 0x587591;
inline constexpr std::uint32_t kSosDriverNameBytes = 255;
inline constexpr std::uint32_t kSosDriverHeaderBuffer = 0x66051C;
inline constexpr std::uint32_t kSosDriverHeaderBytes = 44;
inline constexpr std::uint32_t kSosDriverEntryBuffer = 0x6604EC;
inline constexpr std::uint32_t kSosDriverEntryBytes = 48;

// Kind flags of an entry.
inline constexpr std::uint8_t kSosDeviceImage = 0x80;
inline constexpr std::uint8_t kSosAuxiliaryImage = 0x40;

// Bytes an auxiliary driver gets after its image.
inline constexpr std::uint32_t kSosAuxiliarySpare = 0x4000;

// Device ids each loader accepts.
inline constexpr std::uint32_t kSosFirstDeviceId = 0xE000;
inline constexpr std::uint32_t kSosLastDeviceId = 0xE200;
inline constexpr std::uint32_t kSosFirstAuxiliaryId = 0x1000;
inline constexpr std::uint32_t kSosLastAuxiliaryId = 0x1023;

// The slot tables: far pointers (u32 offset, u16 selector) and u32 values,
// five of each.
inline constexpr std::uint32_t kSosDeviceDataPointers = 0x58697C;
inline constexpr std::uint32_t kSosDeviceCodePointers = 0x58699A;
inline constexpr std::uint32_t kSosAuxiliaryDataPointers = 0x5869B8;
inline constexpr std::uint32_t kSosAuxiliaryCodePointers = 0x5869D6;
inline constexpr std::uint32_t kSosDeviceImageSizes = 0x5869F4;
inline constexpr std::uint32_t kSosAuxiliaryBlockSizes = 0x586A08;
inline constexpr std::uint32_t kSosDeviceHandles = 0x586A1C;
inline constexpr std::uint32_t kSosAuxiliaryHandles = 0x586A30;
inline constexpr std::uint32_t kSosDeviceLoaded = 0x586A44;
inline constexpr std::uint32_t kSosDeviceValues = 0x586A80;
inline constexpr std::uint32_t kSosDeviceIds = 0x586AEE;

// Answers of the loaders.
inline constexpr std::uint32_t kSosDriverBadDevice = 6;
inline constexpr std::uint32_t kSosDriverSlotTaken = 9;
inline constexpr std::uint32_t kSosDriverNotLoaded = 10;
// The driver file is missing or damaged.
inline constexpr std::uint32_t kSosDriverFileUnusable = 15;

class SosDriverFileHeader : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  GuestField<std::uint32_t> last_entry() const { return field<std::uint32_t>(32); }
};

class SosDriverFileEntry : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  GuestField<std::uint32_t> image_size() const { return field<std::uint32_t>(36); }
  GuestField<std::uint32_t> device_id() const { return field<std::uint32_t>(40); }
  GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(45); }
};

// Builds `directory` followed by `file_name` in the name buffer, cut to fit
// it, and answers the buffer's address.
std::uint32_t build_sos_driver_path(std::uint32_t directory, std::uint32_t file_name);

// Far pointers out are (offset, selector) pairs of stack slots; `handle` is
// the data-segment offset of two u16 words. A matching file entry that the
// host has no block for, or no matching entry, answers 10 and leaves the slot
// free; a damaged file (an entry or image beyond its end) answers 15, with
// nothing allocated and the file closed. Image reads never pass the block the
// host gave.
std::uint32_t sos_load_driver(std::uint32_t device_id, std::uint32_t slot,
                              std::uint32_t code_offset, std::uint32_t code_selector,
                              std::uint32_t data_offset, std::uint32_t data_selector,
                              std::uint32_t handle);
std::uint32_t sos_unload_driver(std::uint32_t slot);
// Allocates, locks and reads the image plus 16384 bytes (fewer at the end of
// the file); there is no loaded flag.
std::uint32_t sos_load_aux_driver(std::uint32_t device_id, std::uint32_t slot,
                                  std::uint32_t code_offset, std::uint32_t code_selector,
                                  std::uint32_t data_offset, std::uint32_t data_selector,
                                  std::uint32_t handle);
std::uint32_t sos_unload_aux_driver(std::uint32_t slot);
std::uint32_t sos_return_zero();

// How many of the driver's 32 samples are in use; 0 outside the table.
std::uint32_t sos_count_active_samples(std::uint32_t driver);
// Stores `value` for a loaded slot and answers 0; 1 for a free slot.
std::uint32_t sos_set_driver_value(std::uint32_t slot, std::uint32_t value);

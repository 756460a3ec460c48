// The driver library's hardware detection: detection images, kept in a
// driver file of their own and read one at a time into a 4096-byte block,
// answer the driver calls that give their capability record, detect their
// hardware and report or verify its settings.
//
// Far pointers are (offset, selector) pairs of stack slots; a null one has
// both 0. The routines other than `sos_detect_open` expect the detection
// system to be open. Not reentrant: the buffers and globals are shared.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kSosDetectFileName = 0x5024B8;
inline constexpr GuestField<std::uint32_t> kSosDetectOpen{0x587808};
inline constexpr GuestField<std::uint32_t> kSosDetectOpenAfter{0x58780C};
inline constexpr GuestField<std::uint32_t> kSosDetectSearchIndex{0x587810};
inline constexpr GuestField<std::uint32_t> kSosDetectFile{0x66057C};
inline constexpr std::uint32_t kSosDetectHeaderBuffer = 0x6605F4;
inline constexpr std::uint32_t kSosDetectEntryBuffer = 0x66054C;
inline constexpr GuestField<std::uint32_t> kSosDetectEntryPosition{0x660580};
inline constexpr std::uint32_t kSosDetectCaps = 0x660584;
inline constexpr std::uint32_t kSosDetectHandle = 0x6605F0;
inline constexpr std::uint32_t kSosDetectCallerCaps = 0x660620;
inline constexpr std::uint32_t kSosDetectCodePointer = 0x660626;
inline constexpr std::uint32_t kSosDetectDataPointer = 0x66062C;
inline constexpr std::uint32_t kSosDetectBlockBytes = 4096;

// Answers.
inline constexpr std::uint32_t kSosDetectNullPointer = 2;
inline constexpr std::uint32_t kSosDetectAlreadyOpen = 3;
inline constexpr std::uint32_t kSosDetectNoImage = 7;
inline constexpr std::uint32_t kSosDetectNotDetected = 8;
inline constexpr std::uint32_t kSosDetectBadIrq = 17;

// The settings of a device: u32 port, IRQ, DMA channel and parameter.
class SosDeviceSettings : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  GuestField<std::uint32_t> port() const { return field<std::uint32_t>(0); }
  GuestField<std::uint32_t> irq() const { return field<std::uint32_t>(4); }
  GuestField<std::uint32_t> dma() const { return field<std::uint32_t>(8); }
  GuestField<std::uint32_t> parameter() const { return field<std::uint32_t>(12); }
};

// Opens the detection file (the path's data-segment text, if any, then the
// file name) and allocates the image block: 0, 3 when already open, 15.
std::uint32_t sos_detect_open(std::uint32_t path_offset, std::uint32_t path_selector);
std::uint32_t sos_detect_close();
// The image of the device id detects its hardware: 0 with the caller's
// capability record and the detect answer filled; 2, 6, 7, or 8 when the
// image found nothing.
std::uint32_t sos_detect_find_hardware(std::uint32_t device_id, std::uint32_t caps_offset,
                                       std::uint32_t caps_selector, std::uint32_t result_offset,
                                       std::uint32_t result_selector);
// The capability record of the device id's image: 0, 2, 6 or 7.
std::uint32_t sos_detect_get_caps(std::uint32_t device_id, std::uint32_t caps_offset,
                                  std::uint32_t caps_selector);
// The first, then the next, image that detects its hardware: 0, 2 or 7.
std::uint32_t sos_detect_find_first(std::uint32_t caps_offset, std::uint32_t caps_selector,
                                    std::uint32_t result_offset, std::uint32_t result_selector);
std::uint32_t sos_detect_find_next(std::uint32_t caps_offset, std::uint32_t caps_selector,
                                   std::uint32_t result_offset, std::uint32_t result_selector);
// The found device's settings, stored even when the IRQ is outside 2..15
// (17); 2 for a null pointer.
std::uint32_t sos_detect_get_settings(std::uint32_t settings_offset,
                                      std::uint32_t settings_selector);
// The image's answer to the settings; 2, or 17 without asking it.
std::uint32_t sos_detect_verify_settings(std::uint32_t settings_offset,
                                         std::uint32_t settings_selector);

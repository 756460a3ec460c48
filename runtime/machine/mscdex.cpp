/*
 * Answers the CD-ROM functions of int 2Fh from the function number in AX, with results in the CPU
 * record or guest memory. Installation, drive and version queries get fixed values that describe a
 * single drive. A directory lookup maps the guest's path to a file of the virtual CD and builds
 * its disc record in a local array, so guest memory is written only once the file is found. Device
 * requests are handed on whole.
 */
#include "runtime/machine/mscdex.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/log.h"
#include "runtime/machine/virtual_cd.h"

namespace {

// Drives count from 0 for A:, so 3 is D:.
constexpr std::uint16_t kCdDrive = 3;  // D:
constexpr std::size_t kRecordNameMax = 39;
constexpr std::size_t kRecordHeaderSize = 33;

// The record's fixed recording time: 12 October 1995, 00:00:00 GMT.
constexpr std::uint8_t kRecordYear = 95;
constexpr std::uint8_t kRecordMonth = 10;
constexpr std::uint8_t kRecordDay = 12;

// Fills eight bytes, low byte first and then high byte first: 0x12345678 becomes 78 56 34 12 12 34
// 56 78.
void put_both_endian32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    at[7 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// The last component of the path as the disc names files: NAME.EXT;1.
std::string record_name(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The cut comes after the version is added, so a name of more than 37 characters loses part or
  // all of its ;1.
  name += ";1";
  return name.substr(0, kRecordNameMax);
}

void write_directory_record(std::uint32_t buffer, const CdVirtualFile& file,
                            const std::string& name) {
  std::array<std::uint8_t, kRecordHeaderSize + kRecordNameMax + 1> record{};
  // A record's length is even. The header is 33 bytes, so an even name needs a pad byte: 7
  // characters give 40, 8 give 42. The longest name, 39, gives 72, which fits the array; the pad
  // is one of its zeroed bytes.
  const std::size_t length = kRecordHeaderSize + name.size() + (name.size() % 2 == 0 ? 1 : 0);
  record[0] = static_cast<std::uint8_t>(length);
  put_both_endian32(&record[2], file.first_sector);
  put_both_endian32(&record[10], file.byte_size);
  record[18] = kRecordYear;
  record[19] = kRecordMonth;
  record[20] = kRecordDay;
  record[28] = 1;  // volume sequence number, little-endian then big-endian
  record[31] = 1;
  record[32] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), record.begin() + kRecordHeaderSize);
  guest_copy_in(buffer, record.data(), length);
}

// Only files of the CD folder have sectors: a path on any other drive, or one
// that is not there, is no CD file.
std::optional<CdVirtualFile> cd_file_at(const std::string& path) {
  const DosHostPath mapped = rt_dos_host_path(path, true);
  if (mapped.place != DosPathPlace::cd) return std::nullopt;
  return rt_virtual_cd().file_for(mapped.host);
}

void answer_directory_entry() {
  // In real mode the buffer is the far pointer SI:DI, otherwise the flat address in EDI.
  const std::uint32_t buffer =
      g_real_mode.active ? (low_word(g_cpu.esi) << 4) + low_word(g_cpu.edi) : g_cpu.edi;
  const bool found = rt_mscdex_directory_entry(rt_es_linear(g_cpu.ebx), buffer);
  set_low_word(g_cpu.eax, found ? 1 : 2);
  g_cpu.CF = found ? 0 : 1;
}

}  // namespace

bool rt_mscdex_directory_entry(std::uint32_t path, std::uint32_t buffer) {
  const std::string requested = rt_read_guest_path(path);
  const bool has_drive = requested.size() >= 2 && requested[1] == ':';
  // A path without a drive is looked up on the CD: \DATA\A.DAT becomes D:\DATA\A.DAT.
  const std::optional<CdVirtualFile> file = cd_file_at(has_drive ? requested : "D:" + requested);
  if (!file) {
    rt_log_printf("cd: dir entry '%s' not found\n", requested.c_str());
    return false;
  }
  write_directory_record(buffer, *file, record_name(requested));
  rt_log_printf("cd: dir entry '%s' -> lba %u size %u\n", requested.c_str(), file->first_sector,
                file->byte_size);
  return true;
}

void rt_mscdex() {
  const std::uint16_t function = low_word(g_cpu.eax);
  switch (function) {
    case 0x1500:  // installation check: one drive, the first is D:
      set_low_word(g_cpu.ebx, 1);
      set_low_word(g_cpu.ecx, kCdDrive);
      return;
    case 0x150B:  // drive check
      set_low_word(g_cpu.ebx, 0xADAD);
      set_low_word(g_cpu.eax, low_word(g_cpu.ecx) == kCdDrive ? 0x5AD8 : 0);
      return;
    case 0x150C:  // version 2.21
      // Major version in the high byte, minor in the low one: 0x15 is 21.
      set_low_word(g_cpu.ebx, 0x0215);
      return;
    case 0x150D:  // drive letters
      wr8(rt_es_linear(g_cpu.ebx), kCdDrive);
      return;
    case 0x150F:
      answer_directory_entry();
      return;
    case 0x1510:
      rt_mscdex_device_request(rt_es_linear(g_cpu.ebx));
      // Carry stays clear even when the request fails; the error is in the header's status word.
      g_cpu.CF = 0;
      return;
    default:
      rt_log_printf("int2f: ax=%04x not provided\n", function);
  }
}

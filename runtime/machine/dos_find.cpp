// int 21h 4Eh and 4Fh: directory searches. A search lists the matching
// entries of a host folder once, sorted by name so that every host gives the
// same answer, into one of 16 find slots; the disk transfer area carries the
// slot number from one call to the next. Linux has no short names: only host
// names that are valid 8.3 names are seen.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_answer.h"
#include "runtime/machine/dos_attributes.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_file_time.h"
#include "runtime/machine/dos_path_services.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr unsigned kFindSlotCount = 16;
constexpr std::size_t kFindSlotEntriesMax = 2048;
constexpr std::uint32_t kDtaEntryOffset = 21;  // attribute, time, date, size, name
constexpr std::size_t kDtaEntrySize = 22;
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;

struct DosFindEntry {
  std::string name;  // upper case, at most 12 characters
  std::string host_name;
  std::uint8_t attribute = 0;
  std::uint32_t size = 0;
  DosFileTime written{};
};

struct DosFindSlot {
  std::vector<DosFindEntry> entries;
  std::size_t next = 0;
};

std::array<DosFindSlot, kFindSlotCount> g_find_slots;
unsigned g_find_counter = 0;  // never reset: search n takes slot n mod 16

// An 8.3 name as a search compares it: 8 name and 3 extension characters,
// blank-filled; '?' in a pattern matches any character.
using ShortNameForm = std::array<char, kNameWidth + kExtensionWidth>;

bool is_short_name_character(char c) {
  return c > ' ' && c < 0x7F && std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

bool is_short_name(std::string_view name) {
  if (name == "." || name == "..") return true;
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > kNameWidth || extension.size() > kExtensionWidth) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), is_short_name_character) &&
         std::all_of(extension.begin(), extension.end(), is_short_name_character);
}

// Copies a part into its field; a '*' fills the rest of the field with '?'.
void fill_field(std::string_view part, char* field, std::size_t width) {
  for (std::size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      std::fill(field + i, field + width, '?');
      return;
    }
    field[i] = dos_upper(part[i]);
  }
}

ShortNameForm pattern_form(std::string_view pattern) {
  ShortNameForm form;
  form.fill(' ');
  const std::size_t dot = pattern.find('.');
  fill_field(pattern.substr(0, dot), form.data(), kNameWidth);
  if (dot != std::string_view::npos) {
    fill_field(pattern.substr(dot + 1), form.data() + kNameWidth, kExtensionWidth);
  } else if (pattern.find('*') != std::string_view::npos) {
    fill_field("*", form.data() + kNameWidth, kExtensionWidth);
  }
  return form;
}

ShortNameForm name_form(std::string_view name) {
  ShortNameForm form;
  form.fill(' ');
  const std::size_t dot = name == "." || name == ".." ? std::string_view::npos : name.rfind('.');
  fill_field(name.substr(0, dot), form.data(), kNameWidth);
  if (dot != std::string_view::npos)
    fill_field(name.substr(dot + 1), form.data() + kNameWidth, kExtensionWidth);
  return form;
}

bool matches(const ShortNameForm& pattern, const ShortNameForm& name) {
  return std::equal(pattern.begin(), pattern.end(), name.begin(),
                    [](char p, char n) { return p == '?' || p == n; });
}

// The matching entries of a host folder, sorted by name; of names that differ
// only in case the one the path resolver picks is kept.
std::vector<DosFindEntry> list_folder(const std::string& host_folder, std::string_view pattern,
                                      bool with_folders, bool on_cd) {
  std::vector<DosFindEntry> found;
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(host_folder.c_str()), &closedir);
  if (!folder) return found;
  const ShortNameForm wanted = pattern_form(pattern);
  while (const dirent* entry = readdir(folder.get())) {
    const std::string_view host_name = entry->d_name;
    if (!is_short_name(host_name) || !matches(wanted, name_form(host_name))) continue;
    struct stat info {};
    if (fstatat(dirfd(folder.get()), entry->d_name, &info, 0) != 0) continue;
    const bool is_folder = S_ISDIR(info.st_mode);
    if (is_folder && !with_folders) continue;
    found.push_back({dos_upper(host_name), std::string(host_name),
                     dos_attributes_of(info.st_mode, on_cd),
                     static_cast<std::uint32_t>(info.st_size), dos_file_time(info.st_mtime)});
  }
  std::sort(found.begin(), found.end(), [](const DosFindEntry& a, const DosFindEntry& b) {
    return a.name != b.name ? a.name < b.name : a.host_name < b.host_name;
  });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const DosFindEntry& a, const DosFindEntry& b) {
                            return a.name == b.name;
                          }),
              found.end());
  if (found.size() > kFindSlotEntriesMax) found.resize(kFindSlotEntriesMax);
  return found;
}

// Writes the slot's next entry into the disk transfer area; false when the
// search has no more.
bool hand_out_next_entry(unsigned slot_number) {
  DosFindSlot& slot = g_find_slots[slot_number];
  if (slot.next >= slot.entries.size()) return false;
  const DosFindEntry& entry = slot.entries[slot.next++];

  std::array<std::uint8_t, kDtaEntrySize> image{};
  image[0] = entry.attribute;
  std::memcpy(&image[1], &entry.written.time, 2);
  std::memcpy(&image[3], &entry.written.date, 2);
  std::memcpy(&image[5], &entry.size, 4);
  std::memcpy(&image[9], entry.name.data(), entry.name.size());
  const std::uint8_t slot_byte = static_cast<std::uint8_t>(slot_number);
  guest_copy_in(g_dos.transfer_area, &slot_byte, 1);
  guest_copy_in(g_dos.transfer_area + kDtaEntryOffset, image.data(), image.size());
  set_low_word(g_cpu.eax, 0);
  return true;
}

}  // namespace

void dos_find_first() {
  const DosHostPath mapped = rt_dos_host_path(rt_read_guest_path_at_ds_edx(), false);
  if (mapped.place == DosPathPlace::bad_drive || mapped.place == DosPathPlace::too_long)
    return dos_fail(DosError::path_not_found);
  const std::string& canonical = mapped.dos.text;
  const std::string pattern = canonical.substr(canonical.rfind('\\') + 1);

  const unsigned slot_number = g_find_counter++ % kFindSlotCount;
  DosFindSlot& slot = g_find_slots[slot_number];
  slot = DosFindSlot{};
  if (mapped.place != DosPathPlace::hard_disk && mapped.place != DosPathPlace::cd)
    return dos_fail(DosError::no_more_files);

  // The host path ends in the pattern as the case-blind lookup left it, which
  // has the pattern's length.
  const std::string folder = mapped.host.substr(0, mapped.host.size() - pattern.size());
  const bool with_folders = (g_cpu.ecx & kDosAttributeFolder) != 0;
  slot.entries = list_folder(folder, pattern, with_folders, mapped.place == DosPathPlace::cd);
  if (!hand_out_next_entry(slot_number)) dos_fail(DosError::no_more_files);
}

void dos_find_next() {
  if (!hand_out_next_entry(rd8(g_dos.transfer_area) & (kFindSlotCount - 1)))
    dos_fail(DosError::no_more_files);
}

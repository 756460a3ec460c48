/*
 * Turns the text of a guest path into an absolute upper-case DOS path, then into a host path below
 * the game root. The first step takes the current drive and directories from g_dos and folds dots;
 * the second picks the host folder by drive and leaves the spelling of the names to the case-blind
 * lookup. A refusal comes back as a status or place, and the guest's registers are left to the
 * callers.
 */
#include "runtime/machine/dos_paths.h"

#include <sys/stat.h>

#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/platform/case_blind_path.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Splits at runs of separators and folds "." and ".." (which never climbs
// above the root); false when a component or their count would not fit.
bool fold_components(std::string_view work, std::vector<std::string>& kept) {
  std::size_t start = 0;
  while (start < work.size()) {
    std::size_t end = start;
    while (end < work.size() && !is_separator(work[end])) ++end;
    const std::string_view component = work.substr(start, end - start);
    // At the end of the text this passes work.size(), which ends the loop. Neighbouring separators
    // give empty components, skipped below: \DATA\\..\A.TXT keeps DATA, drops it at "..", and ends
    // as A.TXT alone.
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    // Counts the components held now, so a ".." frees a place, but a path that goes 33 deep on the
    // way is refused even if it climbs back later.
    if (component.size() > kDosComponentMax || kept.size() == kDosComponentCountMax) return false;
    kept.push_back(dos_upper(component));
  }
  return true;
}

bool host_entry_exists(const std::string& host) {
  struct stat info {};
  return stat(host.c_str(), &info) == 0;
}

}  // namespace

char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string dos_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = dos_upper(c);
  return upper;
}

DosPathStatus rt_dos_normalize_path(std::string_view text, DosPath& path) {
  if (text.size() > kDosPathMax) return DosPathStatus::too_long;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);

  unsigned drive = g_dos.current_drive;
  if (text.size() >= 2 && text[1] == ':') {
    // A character below 'A' wraps to a huge number ('1' gives 49 - 65), so the single upper bound
    // below refuses it too.
    drive = static_cast<unsigned char>(dos_upper(text[0])) - unsigned{'A'};
    text.remove_prefix(2);
  }
  if (drive >= kDosDriveCount) return DosPathStatus::bad_drive;

  std::string work;
  if (text.empty() || !is_separator(text.front())) {
    // The drive indexes this array, so the range check has to come first. A doubled separator does
    // no harm, as folding skips it.
    work = g_dos.current_directory[drive];
    work += '\\';
  }
  work += text;
  // The directory may push a short enough text over the limit: 20 characters before 290 make at
  // least 310, above 299.
  if (work.size() > kDosPathMax) return DosPathStatus::too_long;

  std::vector<std::string> kept;
  if (!fold_components(work, kept)) return DosPathStatus::too_long;

  // The result is written only from here on; after a refusal it is still what the caller passed
  // in.
  path.drive = drive;
  path.text.assign(1, static_cast<char>('A' + drive));
  path.text += ':';
  for (const std::string& component : kept) path.text += '\\' + component;
  if (kept.empty()) path.text += '\\';
  return DosPathStatus::ok;
}

DosHostPath rt_dos_host_path(std::string_view dos_path, bool must_exist) {
  DosHostPath mapped;
  switch (rt_dos_normalize_path(dos_path, mapped.dos)) {
    case DosPathStatus::ok: break;
    case DosPathStatus::bad_drive: mapped.place = DosPathPlace::bad_drive; return mapped;
    case DosPathStatus::too_long: mapped.place = DosPathPlace::too_long; return mapped;
  }
  if (mapped.dos.drive != kDosDriveC && mapped.dos.drive != kDosDriveD) return mapped;

  const bool on_cd = mapped.dos.drive == kDosDriveD;
  const std::string folder = g_game_root + (on_cd ? "/cd" : "/hd");
  // A case-blind match has the length of the name asked for, so the host
  // path is as long as the plain joined text.
  const std::string_view below = mapped.dos.without_drive();
  if (folder.size() + below.size() > kHostPathMax) {
    mapped.place = DosPathPlace::too_long;
    return mapped;
  }
  mapped.host = resolve_case_blind(folder, below).string();
  // Here the host path is already set while the place stays not_mapped, so callers must go by the
  // place.
  if (on_cd && must_exist && !host_entry_exists(mapped.host)) return mapped;
  mapped.place = on_cd ? DosPathPlace::cd : DosPathPlace::hard_disk;
  return mapped;
}

bool rt_dos_path_exists(std::string_view dos_path, std::string& host) {
  const DosHostPath mapped = rt_dos_host_path(dos_path, true);
  if (mapped.place != DosPathPlace::hard_disk && mapped.place != DosPathPlace::cd) return false;
  host = mapped.host;
  return host_entry_exists(host);
}

std::string rt_read_guest_path(std::uint32_t address) {
  std::string text;
  // The size is tested before each read, so an unterminated text stops at 300 characters, one more
  // than rt_dos_normalize_path accepts.
  for (char c; text.size() <= kDosPathMax && (c = static_cast<char>(rd8(address))) != '\0';
       ++address)
    text += c;
  return text;
}

std::string rt_read_guest_path_at_ds_edx() { return rt_read_guest_path(rt_ds_linear(g_cpu.edx)); }

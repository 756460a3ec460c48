/*
 * Fills a guest status record for a path by combining two DOS queries. The attribute query decides
 * between failure and success, then a directory search supplies the size and write time. Both
 * outcomes of the search end in the same routine that lays out the record, so a failed search
 * still gives success, with size and times of 0.
 */
#include "game/crt/file_status.h"

#include <string>

#include "game/binding/game_function.h"
#include "game/crt/clock_routines.h"
#include "game/crt/directory_search.h"
#include "game/crt/guest_text.h"
#include "game/crt/services.h"
#include "runtime/machine/dos_attributes.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kCurrentDrive = 0x1900;
constexpr std::uint32_t kGetAttributes = 0x4300;
constexpr std::uint32_t kEveryEntry = 0x16;  // hidden, system and folders too
constexpr std::uint16_t kOwnerRead = 0x0100;
constexpr std::uint16_t kOwnerWrite = 0x0080;
constexpr std::uint16_t kOwnerSearch = 0x0040;

std::uint32_t drive_of(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') {
    // Clearing bit 0x20 folds lower case to upper: 'c' (0x63) becomes 'C' (0x43), which gives
    // drive 2. A path without a drive letter takes the current drive from DOS, which counts from 0
    // in the same way.
    const char letter = static_cast<char>(path[0] & ~0x20);
    if (letter >= 'A' && letter <= 'Z') return static_cast<std::uint32_t>(letter - 'A');
  }
  ServiceRegisters registers{.eax = kCurrentDrive};
  crt_dos_service(registers);
  return registers.eax & 0xFF;
}

void fill_record(std::uint32_t record, std::uint32_t drive, std::uint8_t attributes,
                 std::uint32_t size, std::int32_t written) {
  // Clearing first supplies the zeros at +4 and after the attribute byte, which nothing below
  // writes.
  guest_zero_range(record, kStatRecordBytes);
  const bool folder = (attributes & kDosAttributeFolder) != 0;
  // A writable file gets 0x8180, a read-only folder 0x4140.
  std::uint16_t mode = (folder ? kStatFolder | kOwnerSearch : kStatFile) | kOwnerRead;
  if ((attributes & kDosAttributeReadOnly) == 0) mode |= kOwnerWrite;
  wr32(record + kStatDrive, drive);
  wr16(record + kStatMode, mode);
  wr16(record + kStatMode + 2, 1);
  wr32(record + kStatSize, folder ? 0 : size);
  for (const std::uint32_t stamp : {kStatAccessed, kStatWritten, kStatChanged})
    wr32(record + stamp, static_cast<std::uint32_t>(written));
  wr8(record + kStatAttributes, attributes);
}

}  // namespace

// The attribute query settles whether the name exists (a pattern with
// wildcards names nothing); a directory search of the same name brings its
// size and time, except for a drive's root, which no search finds.
std::int32_t crt_stat(std::uint32_t path, std::uint32_t record) {
  ServiceRegisters query{.eax = kGetAttributes, .edx = path};
  // Returning here leaves the caller's record untouched.
  if (!crt_dos_service(query)) return -1;
  const std::uint32_t drive = drive_of(read_guest_text(path));
  GuestFrame found(kFindRecordBytes);
  // Without a search record, the attributes come from the first query's CX.
  if (game_call<GameFn::dos_findfirst>(path, kEveryEntry, found.address()) != 0) {
    fill_record(record, drive, static_cast<std::uint8_t>(query.ecx), 0, 0);
    return 0;
  }
  fill_record(record, drive, rd8(found.address() + kFindAttribute),
              rd32(found.address() + kFindSize),
              dos_stamp_seconds(rd16(found.address() + kFindTime),
                                rd16(found.address() + kFindDate)));
  return 0;
}

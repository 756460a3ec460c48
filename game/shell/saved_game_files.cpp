/*
 * Makes the names of the saved-game files from the game data's formats, either into a caller's
 * guest buffer after a length check, or as host strings gathered into one list of files to keep.
 */
#include "game/shell/saved_game_files.h"

#include <string>

#include "game/crt/guest_text.h"
#include "game/records/resource_layout.h"
#include "game/shell/guest_format.h"
#include "game/shell/saved_games.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

bool store_save_file_name(std::uint32_t buffer, const std::string& name) {
  // The NUL needs a byte too: 255 characters fit, while 256 are refused with the buffer untouched.
  if (name.size() < kSaveNameBufferBytes) {
    write_guest_text(buffer, name);
    return true;
  }
  rt_log_printf("saved games: a file name of %zu characters does not fit: %.64s...\n",
                name.size(), name.c_str());
  return false;
}

}  // namespace

bool format_save_file_name(std::uint32_t buffer, std::uint32_t format) {
  return store_save_file_name(buffer, format_guest_words(format, kInstallDirectoryText));
}

bool format_save_file_name(std::uint32_t buffer, std::uint32_t format, std::int32_t file_number) {
  return store_save_file_name(buffer,
                              format_guest_words(format, kInstallDirectoryText, file_number));
}

KeptFileNames files_the_game_keeps() {
  KeptFileNames names;
  // Slots -1 to 8 give file numbers 0 to 9. Without the cast, -1 would compare as a huge unsigned
  // number and the loop would add nothing.
  for (std::int32_t slot = kInitialSaveSlot; slot < static_cast<std::int32_t>(kSaveSlotCount);
       ++slot)
    names.push_back(format_guest_words(kSaveDataNameFormat, kInstallDirectoryText, slot + 1));
  names.push_back(format_guest_words(kSlotDirectoryNameFormat, kInstallDirectoryText));
  if (const std::uint32_t settings = rd32(kSettingsFileName); settings != 0)
    names.push_back(read_guest_text(settings));
  return names;
}

// Reading a saved game back, chunk by chunk through the serializers of the
// chunk table. A saved game is outside input: each chunk's length must lie
// inside the file, and each serializer must leave the stream exactly at its
// chunk's end. The file is read from disk once, into memory, and that copy
// is gone through twice: a checking pass in which every serializer only
// checks its chunk, and, when the whole copy passed, the pass that applies
// it, so a file changed on disk in between changes nothing. A refused file
// leaves the running game as it was, its screen and sound included.

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/streams.h"
#include "game/shell/main_loop.h"
#include "game/shell/message_end.h"
#include "game/shell/replaced_file.h"
#include "game/shell/saved_game_check.h"
#include "game/shell/saved_game_files.h"
#include "game/shell/saved_games.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the data file's name format and open mode, the
// signature a data file must begin with, and the debug messages.
constexpr std::uint32_t kNameFormat = 0x4F001F;
constexpr std::uint32_t kSaveFileReadMode = 0x4F0036;
constexpr std::uint32_t kSignature = 0x4F0039;
constexpr std::uint32_t kTagUnreadMessage = 0x4F0044;
constexpr std::uint32_t kWrongTagMessage = 0x4F005C;
constexpr std::uint32_t kBadLengthMessage = 0x4F0073;
constexpr std::uint32_t kChunkFailedMessage = 0x4F0091;  // with the chunk's index
constexpr std::uint32_t kLoadFailedMessage = 0x4F00B2;

constexpr std::int32_t kLoadFailed = -1;
constexpr std::uint8_t kMenuStateAfterFailedLoad = 1;

// Arguments of the neighbours: the busy cursor armed and put away.
constexpr std::uint32_t kArmBusyCursor = 1;
constexpr std::uint32_t kDisarmBusyCursor = 0;

// The copy of the data file, what it holds and a guest word to read into.
struct SavedGameFile {
  std::uint32_t stream;
  std::int64_t size;
  std::uint32_t word;
};

void print_load_line(std::uint32_t message) { game_call<GameFn::debug_printf>(message); }

std::optional<std::uint32_t> read_word(const SavedGameFile& file) {
  if (game_call<GameFn::fread>(file.word, kSaveWordBytes, 1u, file.stream) != 1)
    return std::nullopt;
  return rd32(file.word);
}

std::int64_t file_position(std::uint32_t stream) {
  return static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
}

// The file's size, the stream put back at its start; -1 when it cannot be
// told.
std::int64_t file_size(std::uint32_t stream) {
  if (game_call<GameFn::fseek>(stream, 0, kSeekEnd) != 0) return -1;
  const std::int64_t size = file_position(stream);
  if (game_call<GameFn::fseek>(stream, 0, kSeekSet) != 0) return -1;
  return size;
}

bool signature_matches(const SavedGameFile& file) {
  GuestFrame signature(kSaveSignatureBytes);
  if (game_call<GameFn::fread>(signature.address(), kSaveSignatureBytes, 1u, file.stream) != 1)
    return false;
  for (std::uint32_t i = 0; i < kSaveSignatureBytes; ++i)
    if (rd8(signature.address() + i) != rd8(kSignature + i)) return false;
  return true;
}

// Reads chunk `index`, whose tag begins at `position`; the position of the
// next chunk, or nothing when the chunk is bad.
std::optional<std::int64_t> read_chunk(const SavedGameFile& file, std::uint32_t index,
                                       std::int64_t position) {
  const std::uint32_t entry = kSaveChunkTable + index * kSaveChunkEntryBytes;
  const std::optional<std::uint32_t> tag = read_word(file);
  if (!tag) {
    print_load_line(kTagUnreadMessage);
    return std::nullopt;
  }
  if (*tag != rd32(entry + kSaveChunkTag)) {
    print_load_line(kWrongTagMessage);
    return std::nullopt;
  }
  // The length counts from its own field on.
  const std::optional<std::uint32_t> length = read_word(file);
  const std::int64_t end = position + kSaveWordBytes + length.value_or(0);
  if (!length || *length < kSaveWordBytes || end > file.size) {
    print_load_line(kBadLengthMessage);
    return std::nullopt;
  }
  const std::uint32_t data_size = *length - kSaveWordBytes;
  if (data_size == 0) return end;  // an empty chunk: nothing for the serializer to read
  const std::uint32_t serializer = rd32(entry + kSaveChunkSerializer);
  if (static_cast<std::int32_t>(game_call_address(serializer, file.stream, data_size)) < 0 ||
      file_position(file.stream) != end) {
    game_call<GameFn::debug_printf>(kChunkFailedMessage, index);
    return std::nullopt;
  }
  return end;
}

bool read_signature_and_chunks(const SavedGameFile& file) {
  if (file.size < 0 || !signature_matches(file)) return false;
  std::int64_t position = kSaveSignatureBytes;
  for (std::uint32_t i = 0; i < kSaveChunkCount; ++i) {
    const std::optional<std::int64_t> next = read_chunk(file, i, position);
    if (!next) return false;
    position = *next;
  }
  return true;
}

// A stream over a copy of the data file named by `name`, read once into
// memory; 0 when the file cannot be opened or read.
std::uint32_t open_copy(std::uint32_t name) {
  const std::uint32_t stream = game_call<GameFn::fopen>(name, kSaveFileReadMode);
  if (stream == 0) return 0;
  const std::uint32_t copy = crt_memory_copy_stream(stream);
  game_call<GameFn::fclose>(stream);
  return copy;
}

bool passes_check(const SavedGameFile& file) {
  const SavedGameCheckingPass checking;
  return read_signature_and_chunks(file);
}

// Applies a copy that passed the checking pass. The running game is torn
// down from the first chunk on, so a chunk that fails now (a serializer that
// applies what its check let through) leaves no game to go back to.
void apply_checked_file(const SavedGameFile& file, std::int32_t slot) {
  if (game_call<GameFn::fseek>(file.stream, 0, kSeekSet) != 0 || !read_signature_and_chunks(file))
    fail_with_message(GameFn::load_game, "Saved game failed after its check", "%s: slot %d\n",
                      static_cast<std::uint32_t>(slot));
}

bool read_data_file(std::int32_t slot) {
  GuestFrame frame(kSaveNameBufferBytes + kSaveWordBytes);
  const std::uint32_t name = frame.address();
  if (!format_save_file_name(name, kNameFormat, slot + 1)) return false;
  const std::uint32_t copy = open_copy(name);
  if (copy == 0) return false;
  const SavedGameFile file{copy, file_size(copy), name + kSaveNameBufferBytes};
  const bool checked = passes_check(file);
  if (checked) {
    game_call<GameFn::mode0_screen_release>(kReleaseForLocation);
    game_call<GameFn::fade_sound_and_palette>(kFadeOut, kFadeSoundAndPalette);
    apply_checked_file(file, slot);
  }
  game_call<GameFn::fclose>(copy);
  return checked;
}

}  // namespace

bool saved_game_passes_check(std::uint32_t name) {
  const std::uint32_t copy = open_copy(name);
  if (copy == 0) return false;
  const GuestFrame word(kSaveWordBytes);
  const bool checked = passes_check(SavedGameFile{copy, file_size(copy), word.address()});
  game_call<GameFn::fclose>(copy);
  return checked;
}

bool begins_as_saved_game(std::uint32_t name) {
  return begins_as(name, kSignature, kSaveSignatureBytes);
}

std::int32_t load_game(std::int32_t slot) {
  game_call<GameFn::set_busy_cursor>(kArmBusyCursor);
  const bool loaded = read_data_file(slot);
  game_call<GameFn::set_busy_cursor>(kDisarmBusyCursor);
  if (!loaded) {
    print_load_line(kLoadFailedMessage);
    wr8(kMenuState, kMenuStateAfterFailedLoad);
    return kLoadFailed;
  }
  // Back to the loaded location. Outside every location the main loop goes
  // back to the mode that the scene word records, but a game saved there
  // holds none: the hub, the one screen outside them whose menu saves, puts
  // -1 (no scene) into that word while it runs, and the initial saved game is
  // made before the first mode with the -1 of the start-up. Such a game was
  // saved on the hub and goes back to it.
  const std::uint32_t location = current_location();
  const std::uint32_t back = kBackToLocation | rd32(location + kLocationNumber);
  if (goes_back_to_recorded_mode(back)) wr32(location + kLocationScene, kHubMode);
  return static_cast<std::int32_t>(back);
}

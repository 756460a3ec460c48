// A saved game's data file read back through the chunk table, and the same
// bytes read as the slot directory file. The nine serializers are fakes that
// read the size they are handed (one whose data begins with 0xFF fails, one
// whose data begins with 0xFE reads a byte short). The load may refuse the
// file, but it may not end the game, hand a serializer more than the file
// holds, call the serializers out of order in either of its passes, apply a
// chunk of a file it refuses or report a refused file as loaded; the slot directory may not be written around its block, and every
// description ends inside its field.
// Input: the file.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/records/resource_layout.h"
#include "game/shell/main_loop.h"
#include "game/shell/saved_game_check.h"
#include "game/shell/saved_games.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_bytes.h"

namespace {

constexpr std::uint32_t kSavedLocation = 0x00900000;
constexpr std::uint32_t kSavedLocationNumber = 5;
constexpr std::uint32_t kSavedDescriptionBlock = 0x00910040;
constexpr std::uint32_t kSavedBlockGuardBytes = 64;
constexpr std::uint8_t kSavedBlockGuard = 0xA5;
constexpr std::uint8_t kFailingChunk = 0xFF;
constexpr std::uint8_t kShortChunk = 0xFE;

// The texts of the game's data that the readers use, at their addresses.
constexpr std::pair<std::uint32_t, const char*> kSavedGameTexts[] = {
    {0x4F0004, "%sSAVEGAME.DIR"}, {0x4F001C, "rb"},          {0x4F001F, "%sGAME%d.SAV"},
    {0x4F0036, "rb"},             {0x4F0039, kSignatureText}, {0x4F0044, "no tag\n"},
    {0x4F005C, "wrong tag\n"},    {0x4F0073, "bad length\n"}, {0x4F0091, "chunk %d failed\n"},
    {0x4F00B2, "load failed\n"},
};

std::int64_t g_file_size = 0;
// The last chunk read by the applying pass [0] and the checking pass [1].
std::int32_t g_last_chunk_read[2] = {-1, -1};
// Whether the load released the screen, which it does once the whole file
// passed its check.
bool g_released = false;

void quiet_neighbour(std::uint32_t) {}
void note_release(std::uint32_t) { g_released = true; }
void quiet_fade(std::uint32_t, std::uint32_t) {}

template <std::uint32_t Chunk>
std::int32_t fake_chunk_serializer(std::uint32_t stream, std::int32_t size) {
  if (size <= 0) fail("a serializer asked to write or to read nothing", Chunk);
  std::int32_t& last = g_last_chunk_read[saved_game_checking() ? 1 : 0];
  if (static_cast<std::int32_t>(Chunk) <= last) fail("a chunk read out of order", Chunk);
  if (!saved_game_checking() && !g_released)
    fail("a chunk applied before the whole file was checked", Chunk);
  last = static_cast<std::int32_t>(Chunk);
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  if (position + static_cast<std::int64_t>(size) > g_file_size)
    fail("a serializer handed more than the file holds", Chunk);
  const std::uint32_t first = game_call<GameFn::fgetc>(stream);
  if (first == kFailingChunk) return -1;
  const auto rest = static_cast<std::uint32_t>(size - 1 - (first == kShortChunk && size > 1 ? 1 : 0));
  GuestFrame buffer(rest + 1);
  return 1 + static_cast<std::int32_t>(game_call<GameFn::fread>(buffer.address(), 1u, rest, stream));
}

template <std::size_t... Chunk>
std::vector<std::unique_ptr<ScopedGameFunction>> install_fakes(std::index_sequence<Chunk...>) {
  std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  (fakes.push_back(std::make_unique<ScopedGameFunction>(
       kSaveChunkSerializers[Chunk], &game_function<&fake_chunk_serializer<Chunk>>)),
   ...);
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::set_busy_cursor,
                                                       &game_function<&quiet_neighbour>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::mode0_screen_release,
                                                       &game_function<&note_release>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::fade_sound_and_palette,
                                                       &game_function<&quiet_fade>));
  return fakes;
}

void set_up_image() {
  for (const auto& [address, text] : kSavedGameTexts) poke_text(address, text);
  poke_text(kInstallDirectoryText, "C:\\");
  poke_save_chunk_table();
  wr32(kCurrentLocation, kSavedLocation);
  wr32(kSavedLocation + kLocationNumber, kSavedLocationNumber);
  wr8(kMenuState, 0);
  for (std::uint32_t i = 0; i < kSaveHeaderBytes + 2 * kSavedBlockGuardBytes; ++i)
    wr8(kSavedDescriptionBlock - kSavedBlockGuardBytes + i, kSavedBlockGuard);
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot)
    wr32(kSaveDescriptionTable + 4 * slot, kSavedDescriptionBlock + slot * kSaveDescriptionBytes);
}

void write_installed_file(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream file(game_cd_folder().parent_path() / "hd" / name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void load_data_file() {
  g_last_chunk_read[0] = g_last_chunk_read[1] = -1;
  g_released = false;
  std::int32_t result = 0;
  if (!ran_to_its_end([&] { result = static_cast<std::int32_t>(game_call<GameFn::load_game>(0)); }))
    fail("the load ended the game", 0);
  if (result == -1) {
    if (rd8(kMenuState) != 1) fail("a refused load left the menu's state", rd8(kMenuState));
    if (g_released) fail("a refused load released the screen");
    return;
  }
  if (result != static_cast<std::int32_t>(kBackToLocation | kSavedLocationNumber))
    fail("a load answered neither its location nor -1", static_cast<std::uint32_t>(result));
  if (g_file_size < kSaveSignatureBytes + kSaveChunkCount * 2 * kSaveWordBytes)
    fail("a file too short for nine chunks was loaded", static_cast<std::uint32_t>(g_file_size));
}

void read_slot_directory() {
  game_call<GameFn::read_save_header>();
  for (std::uint32_t i = 0; i < kSavedBlockGuardBytes; ++i)
    if (rd8(kSavedDescriptionBlock - 1 - i) != kSavedBlockGuard ||
        rd8(kSavedDescriptionBlock + kSaveHeaderBytes + i) != kSavedBlockGuard)
      fail("a write beside the description block", i);
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot)
    if (rd8(kSavedDescriptionBlock + (slot + 1) * kSaveDescriptionBytes - 1) != 0)
      fail("a description without its end", slot);
}

}  // namespace

FUZZ_TARGET(saved_game_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  static const auto fakes = install_fakes(std::make_index_sequence<kSaveChunkCount>{});
  set_up_image();
  g_file_size = static_cast<std::int64_t>(size);
  write_installed_file("GAME1.SAV", data, size);
  write_installed_file("SAVEGAME.DIR", data, size);
  load_data_file();
  read_slot_directory();
  return 0;
}

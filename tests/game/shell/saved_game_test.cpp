/*
 * Drives the game's save and load routines against fakes that meet in two globals, g_serializers
 * for state and g_events for the order of calls. Setup resets both, installs the fakes and pokes
 * the image; a test then saves or loads and compares the outcome with what saved_game_bytes and
 * load_events work out from the same serializer data. An applying read replaces that data, so
 * expectations worked out after a load rest on the loaded bytes.
 */
#include "tests/game/shell/saved_game_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/saved_game_check.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"

// Global because the fakes are plain functions that can carry no state; each finds its entry by
// chunk index.
std::array<FakeSerializer, kSaveChunkCount> g_serializers;
std::vector<std::string> g_events;

namespace {

// The texts at the guest addresses the saved-game routines read, in address
// order; each must end before the next begins.
constexpr ImageText kImageTexts[] = {
    {0x4F0004, "%sSAVEGAME.DIR"},
    {0x4F001C, "rb"},
    {0x4F001F, "%sGAME%d.SAV"},
    {0x4F0036, "rb"},
    {0x4F0039, kSignatureText},
    {kTagUnreadMessage, "no tag\n"},
    {kWrongTagMessage, "wrong tag\n"},
    {kBadLengthMessage, "bad length\n"},
    {kChunkFailedMessage, "chunk %d failed\n"},
    {kLoadFailedMessage, "load failed\n"},
    {kWriterNameFormat, "%sGAME%d.SAV"},
    {0x4F00EA, "wb"},
    {0x4F00ED, kSignatureText},
    {0x4F00F8, "tag not written\n"},
    {0x4F0111, "no placeholder\n"},
    {kSerializerFailedMessage, "serializer failed\n"},
    {0x4F0144, "length not written\n"},
    {kSaveFailedMessage, "save failed\n"},
    {0x4F018A, "%sSAVEGAME.DIR"},
    {0x4F01A2, "wb"},
};
// One past the last text: 0x4F01A2 plus the three bytes of "wb" and its zero.
constexpr std::uint32_t kImageTextsEnd = 0x4F01A5;

// Data of different sizes; chunk 1 has none.
constexpr std::string_view kSerializerData[kSaveChunkCount] = {
    "scene",        "",      "globals:0123456789", "\x01\x02\x03",
    "space state!", "world", std::string_view("\0\xFF\0", 3), "mode five, 540",
    "log",
};

constexpr std::uint32_t kDescriptionBlock = 0xA10400;
constexpr std::uint32_t kGuardBytes = 16;
// A write that strays past either end of the description block changes a guard byte and shows in
// block_guards.
constexpr std::uint8_t kGuard = 0xEE;


void note(std::string event) { g_events.push_back(std::move(event)); }

void fake_set_busy_cursor(std::uint32_t state) { note("busy " + std::to_string(state)); }
void fake_mode0_screen_release(std::uint32_t how) { note("release " + std::to_string(how)); }
void fake_fade_sound_and_palette(std::uint32_t direction, std::uint32_t flags) {
  note("fade " + std::to_string(direction) + " " + std::to_string(flags));
}

std::int32_t write_data(FakeSerializer& fake, std::uint32_t stream) {
  const auto bytes = static_cast<std::uint32_t>(fake.data.size());
  GuestFrame buffer(bytes);
  guest_copy_in(buffer.address(), fake.data.data(), bytes);
  // An item size of 1 makes fwrite's result a count of bytes, so a short write gives a smaller
  // answer.
  return static_cast<std::int32_t>(game_call<GameFn::fwrite>(buffer.address(), 1u, bytes, stream));
}

// Reads the chunk; only the applying pass keeps it as the fake's state.
std::int32_t read_data(FakeSerializer& fake, std::uint32_t stream, std::int32_t size) {
  // With a size of 5 and a misread of -2 this asks for 3 bytes and leaves the stream 2 short of
  // the chunk's end. A misread below -size would wrap to a huge unsigned count.
  const auto wanted = static_cast<std::uint32_t>(size + fake.misread);
  GuestFrame buffer(wanted);
  const std::uint32_t got = game_call<GameFn::fread>(buffer.address(), 1u, wanted, stream);
  // The checking pass leaves before any state changes. after_check runs once the bytes are read,
  // which lets a test alter something between this read and the applying pass.
  if (saved_game_checking()) {
    if (fake.after_check) fake.after_check();
    return static_cast<std::int32_t>(got);
  }
  // Takes the bytes that arrived, not those wanted, and a later save writes them out again.
  fake.read = peek_string(buffer.address(), got);
  fake.data = fake.read;
  // Goes through the pointer at kCurrentLocation, which set_up_saved_games leaves alone; a test
  // that sets `location` must point it at a record first, as SavedGameTest::SetUp does.
  if (fake.location != 0) wr32(rd32(kCurrentLocation) + kLocationNumber, fake.location);
  return static_cast<std::int32_t>(got);
}

// The game passes only a stream and a size, so the chunk index has to be built into the function:
// one instance for each table entry.
template <std::uint32_t Chunk>
std::int32_t fake_serializer(std::uint32_t stream, std::int32_t size) {
  FakeSerializer& fake = g_serializers[Chunk];
  // Recorded ahead of the failure exits, so failed calls count too. Writes, at size 0, appear here
  // but not in g_events.
  fake.sizes.push_back(size);
  if (size != 0)
    note((saved_game_checking() ? "check " : "read ") + std::to_string(Chunk) + " " +
         std::to_string(size));
  // Both failures answer before the stream is touched. fails_applying lets the checking pass
  // succeed, so the failure comes only once the load has begun to apply.
  if (fake.fails || (fake.fails_applying && size != 0 && !saved_game_checking())) return -1;
  return size == 0 ? write_data(fake, stream) : read_data(fake, stream, size);
}

template <std::size_t... Chunk>
void install_serializers(GameFunctionFakes& fakes, std::initializer_list<GameFn> built,
                         std::index_sequence<Chunk...>) {
  const auto install = [&](GameFn serializer, HostFunction fake) {
    if (std::ranges::find(built, serializer) == built.end()) fakes.install(serializer, fake);
  };
  (install(kSaveChunkSerializers[Chunk], &game_function<&fake_serializer<Chunk>>), ...);
}

// The game menu's block with a default text in every description, its
// pointers, and the guards around it.
void poke_description_block() {
  // The front guard fills 0xA103F0 to 0xA103FF; the rear one starts right after the block's last
  // byte.
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) {
    wr8(kDescriptionBlock - kGuardBytes + i, kGuard);
    wr8(kDescriptionBlock + kSaveHeaderBytes + i, kGuard);
  }
  // Slots count from 0 but their texts from 1, so slot 0 reads "Empty slot 1".
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    const std::uint32_t description = kDescriptionBlock + slot * kSaveDescriptionBytes;
    poke_text(description, "Empty slot " + std::to_string(slot + 1));
    wr32(kSaveDescriptionTable + 4 * slot, description);
  }
}

}  // namespace

void set_up_saved_games(GameFunctionFakes& fakes, std::initializer_list<GameFn> built) {
  // These globals outlive a test, so what an earlier one changed must be cleared here.
  g_service_fakes = {};
  g_events.clear();
  for (std::uint32_t i = 0; i < kSaveChunkCount; ++i) {
    g_serializers[i] = FakeSerializer{};
    g_serializers[i].data = kSerializerData[i];
  }
  fakes.install(shell_service_fake_bindings());
  fakes.install(GameFn::set_busy_cursor, &game_function<&fake_set_busy_cursor>);
  fakes.install(GameFn::mode0_screen_release, &game_function<&fake_mode0_screen_release>);
  fakes.install(GameFn::fade_sound_and_palette, &game_function<&fake_fade_sound_and_palette>);
  install_serializers(fakes, built, std::make_index_sequence<kSaveChunkCount>{});
  poke_image_texts(kImageTexts, kImageTextsEnd);
  poke_save_chunk_table();
  poke_description_block();
  poke_text(kGameDirectory, "C:\\");
}

void SavedGameTest::SetUp() {
  CrtTest::SetUp();
  set_up_saved_games(fakes_);
  // Gives the location a known number, so a test can tell whether a load changed it.
  wr32(kCurrentLocation, kLocationRecord);
  wr32(kLocationRecord + kLocationNumber, kLocationBefore);
}

void SavedGameTest::TearDown() {
  fakes_.clear();
  CrtTest::TearDown();
}

std::string SavedGameTest::chunk_bytes(std::uint32_t tag, std::uint32_t length,
                                       const std::string& data) {
  return saved_game_chunk(tag, length, data);
}

std::string SavedGameTest::saved_game_bytes() {
  std::vector<std::string> chunk_data;
  for (const FakeSerializer& serializer : g_serializers) chunk_data.push_back(serializer.data);
  return saved_game_file(chunk_data);
}

std::vector<std::string> SavedGameTest::load_events(std::uint32_t checked, bool applied) {
  std::vector<std::string> events{"busy 1"};
  const auto serializer_events = [&](const char* pass) {
    // With the default data and `checked` at 3 the pass gives "check 0 5" and "check 2 18", as
    // chunk 1 is empty. The applying pass uses the same bound, so a complete load needs
    // kSaveChunkCount.
    for (std::uint32_t i = 0; i < checked; ++i) {
      const std::size_t size = g_serializers[i].data.size();
      if (size != 0) events.push_back(pass + std::to_string(i) + " " + std::to_string(size));
    }
  };
  serializer_events("check ");
  if (applied) {
    events.insert(events.end(), {"release 1", "fade 2 3"});
    serializer_events("read ");
  }
  // Expected last even when the file is not applied.
  events.push_back("busy 0");
  return events;
}

std::string SavedGameTest::description_block() {
  return peek_string(kDescriptionBlock, kSaveHeaderBytes);
}

void SavedGameTest::set_description_block(const std::string& bytes) {
  // A failed ASSERT_EQ leaves only this function: the block stays as it was, and the calling test
  // runs on, marked as failed.
  ASSERT_EQ(bytes.size(), kSaveHeaderBytes);
  guest_copy_in(kDescriptionBlock, bytes.data(), bytes.size());
}

std::string SavedGameTest::block_guards() {
  // The front guard comes first; untouched, the result is 32 bytes of 0xEE.
  return peek_string(kDescriptionBlock - kGuardBytes, kGuardBytes) +
         peek_string(kDescriptionBlock + kSaveHeaderBytes, kGuardBytes);
}

std::map<std::string, std::string> SavedGameTest::installed_files() const {
  return host_files("hd");
}

std::string SavedGameTest::installed_file(const std::string& name) const {
  return host_file("hd/" + name);
}

void SavedGameTest::install_file(const std::string& name, const std::string& bytes) const {
  // The directory hd backs drive C:, so with the default game directory a file put here as
  // GAME1.SAV is the one the game opens as C:\GAME1.SAV.
  make_file("hd/" + name, bytes);
}

std::int32_t SavedGameTest::save(std::int32_t slot) {
  return static_cast<std::int32_t>(game_call<GameFn::save_game>(slot));
}

// A load that applies overwrites the data of the fakes it calls, so a test that needs the earlier
// bytes must copy them first.
std::int32_t SavedGameTest::load(std::int32_t slot) {
  return static_cast<std::int32_t>(game_call<GameFn::load_game>(slot));
}

/*
 * Saves and loads the command keys and the ship view settings as one block of words framed by a
 * magic word at each end. Saving writes through replace_file. Loading reads straight into the
 * guest globals, checks both magics, and then copies three of the settings to the scene's view and
 * ships. The writing and reading functions must keep the same order of words.
 */
#include "game/space/keys/space_keys_file.h"

#include "game/binding/game_function.h"
#include "game/records/resource_layout.h"
#include "game/shell/assertion_end.h"
#include "game/shell/guest_format.h"
#include "game/shell/replaced_file.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kKeysWriteNameFormat = 0x4FD66C;
constexpr std::uint32_t kKeysWriteMode = 0x4FD683;
constexpr std::uint32_t kKeysUnwritableFormat = 0x4FD686;
constexpr std::uint32_t kKeysReadNameFormat = 0x4FD69C;
constexpr std::uint32_t kKeysReadMode = 0x4FD6B3;
constexpr std::uint32_t kKeysBadFileFormat = 0x4FD6B6;
constexpr std::uint32_t kKeysBadFileLineFormat = 0x4FD6EB;
constexpr std::uint32_t kKeysSourceFile = 0x4FD6EF;
constexpr std::uint32_t kKeysWhereFormat = 0x4FD701;
constexpr std::uint32_t kKeysBadFileLine = 1751;

constexpr std::uint32_t kKeysNameBytes = 256;
constexpr std::uint32_t kKeysWordBytes = 4;

// The words of the file after the magic, in their order.
constexpr GuestField<std::uint32_t> kFileSettings[] = {
    ShipViewSettings::detail, ShipViewSettings::points, ShipViewSettings::shading,
    ShipViewSettings::marker};

// The buffer must hold kKeysNameBytes bytes; the install directory fills in the format.
void format_file_name(std::uint32_t buffer, std::uint32_t format) {
  format_guest_words_into(buffer, kKeysNameBytes, format, kInstallDirectoryText);
}

// fwrite returns the number of whole words written, so a short write counts as failure.
bool write_words(std::uint32_t stream, std::uint32_t words, std::uint32_t count) {
  return game_call<GameFn::fwrite>(words, kKeysWordBytes, count, stream) == count;
}

// Writes 1 + 4 + 16 + 1 = 22 words, or 88 bytes. Each write stands left of the && so that it still
// runs after an earlier one failed, while the result remembers the failure.
bool write_keys_file(std::uint32_t stream, std::uint32_t magic) {
  bool written = write_words(stream, magic, 1);
  for (const GuestField<std::uint32_t>& setting : kFileSettings)
    written = write_words(stream, setting.address(), 1) && written;
  // The sixteen keys go out in one write, which relies on them lying next to each other in memory
  // from command 0 on.
  written = write_words(stream, command_key(0).address(), kCommandKeyCount) && written;
  return write_words(stream, magic, 1) && written;
}

void read_words(std::uint32_t stream, std::uint32_t words, std::uint32_t count) {
  game_call<GameFn::fread>(words, kKeysWordBytes, count, stream);
}

// Reads the file into the settings and the keys; false on a wrong magic. A
// file cut short keeps what was read: a magic word that gets no data keeps
// the first magic.
bool read_keys_file(std::uint32_t stream) {
  GuestFrame magic(kKeysWordBytes);
  // Cleared first so that an empty file, which supplies no data, fails the test below.
  wr32(magic.address(), 0);
  read_words(stream, magic.address(), 1);
  if (rd32(magic.address()) != kSpaceKeysMagic) return false;
  for (const GuestField<std::uint32_t>& setting : kFileSettings)
    read_words(stream, setting.address(), 1);
  // The keys are taken as they come, without a test that they may be bound. Settings and keys are
  // already overwritten when the closing magic turns out wrong.
  read_words(stream, command_key(0).address(), kCommandKeyCount);
  read_words(stream, magic.address(), 1);
  return rd32(magic.address()) == kSpaceKeysMagic;
}

// Builds the message with the file's name and passes it on in two fields of the failure; it does
// not return.
[[noreturn]] void fail_bad_file(std::uint32_t name) {
  GuestFrame message(kKeysNameBytes);
  format_guest_words_into(message.address(), kKeysNameBytes, kKeysBadFileFormat, name);
  const AssertionFailure failure{kKeysBadFileLineFormat, message.address(), kKeysWhereFormat,
                                 kKeysSourceFile,        kKeysBadFileLine,  message.address()};
  fail_assertion(GameFn::space_keys_load, 0, failure);
}

// The marker setting is kept in the file but not applied here.
void apply_settings() {
  kViewDetailLevel.set(static_cast<std::int32_t>(ShipViewSettings::detail.get()));
  // The file says whether points are on, the scene whether they are off, so the value is inverted:
  // 0 gives 1, and any other value gives 0.
  kBackdropPointsOff.set(ShipViewSettings::points.get() == 0 ? 1 : 0);
  const std::uint32_t shading = ShipViewSettings::shading.get();
  kShipShadingFlags.set(shading);
  const ShipList ships(kShipListPointer.get());
  for (std::uint32_t i = 0; i < ships.ships_to_walk(); ++i) {
    const ShipRecord ship(ships.ship(i).get());
    const Object3D object(ship.object_pointer().get());
    // The shading is written to the first entry of the object's LOD table, in addition to the
    // global flags set above.
    ModelListEntry(object.lod_table().get()).draw_flags().set(shading);
  }
}

}  // namespace

void space_keys_save() {
  GuestFrame name(kKeysNameBytes);
  format_file_name(name.address(), kKeysWriteNameFormat);
  GuestFrame magic(kKeysWordBytes);
  // The magic lives in guest memory because fwrite takes a guest address; both lambdas use this
  // same word.
  wr32(magic.address(), kSpaceKeysMagic);
  // A file the magic begins, as far as it has bytes, is what a write of this
  // file cut short left.
  const FileReplacement outcome = replace_file(
      name.address(), kKeysWriteMode,
      [&magic](std::uint32_t stream) { return write_keys_file(stream, magic.address()); },
      [&magic](std::uint32_t temporary) {
        return begins_as(temporary, magic.address(), kKeysWordBytes);
      });
  // The caller gets no result; the debug line is the only sign of a failed save.
  if (outcome != FileReplacement::done)
    game_call<GameFn::debug_printf>(kKeysUnwritableFormat, name.address());
}

void space_keys_load() {
  GuestFrame name(kKeysNameBytes);
  format_file_name(name.address(), kKeysReadNameFormat);
  const std::uint32_t stream = game_call<GameFn::fopen>(name.address(), kKeysReadMode);
  if (stream != 0) {
    const bool good = read_keys_file(stream);
    // Closed before the check, because fail_bad_file does not return and would leave the stream
    // open.
    game_call<GameFn::fclose>(stream);
    if (!good) fail_bad_file(name.address());
  }
  // Runs without a file too, so the settings already in memory still reach the scene.
  apply_settings();
}

// The space screens' command keys: the sixteen commands' actions and names,
// the keys that may be bound with their names (the first sixteen the
// defaults), the keys file's name patterns, modes and messages, the steps
// of the turn and throttle commands, and the keys file itself in the game's
// folder, which binds the defaults and keeps the display settings the game
// starts with.
#include <cstdint>
#include <iterator>
#include <string>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// A command: the guest code of its action and its name; the scan code of
// its default key and that key's name.
struct CommandKey {
  std::uint32_t action;
  const char* name;
  std::uint8_t scan_code;
  const char* key_name;
};
// In the order of the command indexes.
constexpr CommandKey kCommands[] = {
    {0x48CB02, "Bank left", 0x10, "Q"},      {0x48CB2F, "Bank right", 0x12, "E"},
    {0x48CB5C, "Nose down", 0x11, "W"},      {0x48CB89, "Nose up", 0x1F, "S"},
    {0x48CBB6, "Turn left", 0x1E, "A"},      {0x48CBE1, "Turn right", 0x20, "D"},
    {0x48CC0C, "Faster", 0x0D, "="},         {0x48CC43, "Slower", 0x0C, "-"},
    {0x48CC7A, "Full stop", 0x0E, "Back"},   {0x48CCCF, "Fire beams", 0x30, "B"},
    {0x48CD4D, "Fire shot", 0x39, "Space"},  {0x48CDD0, "Zoom in", 0x17, "I"},
    {0x48CE43, "Zoom out", 0x18, "O"},       {0x48CEB6, "Scanner view", 0x2F, "V"},
    {0x48CF2E, "Next camera", 0x2E, "C"},    {0x48CF38, "Next target", 0x14, "T"},
};
static_assert(std::size(kCommands) == kCommandKeyCount);
constexpr std::uint32_t kActionTable = 0x48CF5C;

// The further keys that may be bound.
struct OtherKey {
  std::uint8_t scan_code;
  const char* name;
};
constexpr OtherKey kOtherKeys[] = {
    {0x13, "R"},  {0x15, "Y"},  {0x16, "U"},  {0x19, "P"},  {0x21, "F"},  {0x22, "G"},
    {0x23, "H"},  {0x24, "J"},  {0x25, "K"},  {0x26, "L"},  {0x2C, "Z"},  {0x2D, "X"},
    {0x31, "N"},  {0x32, "M"},  {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"},
    {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"}, {0x57, "F11"},
    {0x58, "F12"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"},
    {0x07, "6"},  {0x08, "7"},  {0x09, "8"},  {0x0A, "9"},  {0x0B, "0"},  {0x1A, "["},
    {0x1B, "]"},  {0x27, ";"},  {0x28, "'"},  {0x29, "`"},  {0x2B, "\\"}, {0x33, ","},
    {0x34, "."},  {0x35, "/"},  {0x47, "Home"}, {0x49, "PgUp"}, {0x4B, "Left"}, {0x4D, "Right"},
    {0x4F, "End"}, {0x51, "PgDn"}, {0x52, "Ins"}, {0x53, "Del"}, {0x37, "Pad *"}, {0x4A, "Pad -"},
    {0x4E, "Pad +"}, {0x4C, "Pad 5"}, {0x1D, "Ctrl"}, {0x3A, "Caps"},
};
static_assert(kCommandKeyCount + std::size(kOtherKeys) == kBindableKeys);
constexpr std::uint32_t kKeyCodeShift = 8;

// The steps of the turn and throttle commands (f64, in the order of the
// commands 0 to 7) and the orbit turns of the keys 9 and 0 (f32).
constexpr std::uint32_t kCommandSteps = 0x4FC307;
constexpr double kTurnStep = 20.0, kThrottleStep = 10.0;
constexpr std::uint32_t kOrbitSteps = 0x4FC347;
constexpr float kOrbitStep = 100.0F;

constexpr DataText kKeysFileTexts[] = {
    {0x4FD66C, "%sKEYS.DAT"}, {0x4FD683, "wb"},     {0x4FD686, "no keys %s\n"},
    {0x4FD69C, "%sKEYS.DAT"}, {0x4FD6B3, "rb"},     {0x4FD6B6, "bad keys file %s"},
    {0x4FD6EB, "%s\n"},       {0x4FD6EF, "keys.c"}, {0x4FD701, "%s %d\n"},
};

// The keys file: its magic around the detail, points, shading and marker
// settings (full detail, the point field shown, plain shading, the marker
// off as the game's data has it) and the default keys.
constexpr std::uint32_t kKeysFileMagic = 0x41322314;
constexpr std::uint32_t kFileSettings[] = {0, 1, 0, 0};

void put_word(Bytes& bytes, std::uint32_t word) {
  for (std::uint32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

Bytes keys_file() {
  Bytes bytes;
  put_word(bytes, kKeysFileMagic);
  for (const std::uint32_t setting : kFileSettings) put_word(bytes, setting);
  for (const CommandKey& command : kCommands)
    put_word(bytes, std::uint32_t{command.scan_code} << kKeyCodeShift);
  put_word(bytes, kKeysFileMagic);
  return bytes;
}

}  // namespace

void lay_out_space_keys(InstallFiles& files) {
  std::uint32_t index = 0;
  const auto bindable = [&index](std::uint8_t scan_code, const char* name) {
    bindable_key(index).set(std::uint32_t{scan_code} << kKeyCodeShift);
    bindable_key_name(index).set(add_text(name));
    ++index;
  };
  for (std::uint32_t i = 0; i < kCommandKeyCount; ++i) {
    const CommandKey& command = kCommands[i];
    wr32(kActionTable + 4 * i, command.action);
    command_name(i).set(add_text(command.name));
    bindable(command.scan_code, command.key_name);
  }
  for (const OtherKey& key : kOtherKeys) bindable(key.scan_code, key.name);
  for (std::uint32_t i = 0; i < 8; ++i)
    wrf64(kCommandSteps + 8 * i, i < 6 ? kTurnStep : kThrottleStep);
  wrf32(kOrbitSteps, kOrbitStep);
  wrf32(kOrbitSteps + 4, kOrbitStep);
  put_texts(kKeysFileTexts);
  files.add("hd/KEYS.DAT", keys_file());
}

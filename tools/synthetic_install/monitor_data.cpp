// The debug monitor: its characters, texts, mouse record and watch tables,
// what its commands ask, say, print and write, the objects' watch layout,
// the object inspector's texts and the location screen's menu; and the
// debug flag of an install made for debugging.
#include <cstdint>
#include <span>
#include <string_view>

#include "game/debug/debug_console.h"
#include "game/locations/location_overlays.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_image.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The mouse record that the monitor polls (the game's record is 48 bytes).
constexpr std::uint32_t kMouseRecordBytes = 48;

// The formats of the counters and of the DPMI service's free-memory figures.
constexpr DataText kCommandFormats[] = {
    {0x4F2474, "Counter A %u\n"},     {0x4F2490, "Counter B %u\n"},
    {0x4F24AC, "Counter C %u\n"},     {0x4F24C8, "Largest block %u\n"},
    {0x4F24F5, "Unlocked pages %u\n"}, {0x4F2522, "Locked pages %u\n"},
    {0x4F254F, "Linear pages %u\n"},  {0x4F257C, "Total unlocked %u\n"},
    {0x4F25A9, "Free pages %u\n"},    {0x4F25D6, "Physical pages %u\n"},
    {0x4F2603, "Free linear %u\n"},   {0x4F2630, "Paging file %u\n"},
};

// What the Space menu's commands say with no ship list (no space scene is
// set up on the hub), and the text its last command prints.
constexpr DataText kSpaceCommandTexts[] = {
    {0x4F3364, "No ships"}, {0x4F3406, "No ships"}, {0x4F34DB, "No ships"},
    {0x4F35B0, "No ships"}, {0x4F3651, "No ships"}, {0x4F3732, "No ships"},
    {0x4F3813, "No ships"}, {0x4F3853, "No ships"}, {0x4F3894, "No ships"},
    {0x4F38E5, "Monitor text\n"},
};

// The player's system dump: its file name around the set's number, its open
// mode and its failure.
constexpr DataText kSystemDumpTexts[] = {
    {0x4FB919, "PROF"}, {0x4FB91F, ".DAT"}, {0x4FB924, "wb"}, {0x4FB927, "Dump failed"},
};

// The menu that a location screen adds to the monitor, its three overlay
// commands, and each command's names while its overlay is off and on.
constexpr DataText kLocationMenuTexts[] = {
    {0x4F429B, "Loc"},          {0x4F42A1, "Areas"},        {0x4F42B4, "Boxes"},
    {0x4F42C7, "Marks"},        {0x4F422C, "Areas"},        {0x4F423F, "Areas: on"},
    {0x4F4251, "Boxes"},        {0x4F4264, "Boxes: on"},    {0x4F4276, "Marks"},
    {0x4F4289, "Marks: on"},
};

constexpr DataText kInspectorTexts[] = {
    {kInspectPrompt, "Object id?"},
    {kInspectIdFormat, "%d"},
    {kInspectNoObject, "No such object"},
};

// An object's watch: its first four words, the first one its id.
struct WatchedWord {
  std::string_view label, format;
};
constexpr std::string_view kObjectWatchTitle = "Object";
constexpr WatchedWord kObjectWords[] = {
    {"Id", "%d"}, {"Word 1", "%08x"}, {"Word 2", "%08x"}, {"Word 3", "%08x"}};
constexpr std::int32_t kIntegerType = 3;
constexpr std::uint32_t kWatchRecordBytes = 24;

void put_image_texts(std::span<const ImageText> texts) {
  for (const ImageText& text : texts) put_text(text.address, text.text);
}

void put_object_watch_layout() {
  wr32(kInspectFieldTable, add_text(kObjectWatchTitle));
  wr32(kInspectFieldTable + 4, static_cast<std::uint32_t>(std::size(kObjectWords) + 1));
  std::uint32_t record = kInspectFieldTable + kWatchRecordBytes;
  for (const WatchedWord& word : kObjectWords) {
    wr32(record, add_text(word.label));
    wr32(record + 4, kIntegerType);
    wr32(record + 8, 1);
    wr32(record + 12, add_text(word.format));
    record += kWatchRecordBytes;
  }
}

}  // namespace

void lay_out_debug_monitor(InstallFiles& /*files*/) {
  write_monitor_image(reserve_made_up(kMouseRecordBytes));
  put_image_texts(monitor_menu_texts());
  put_image_texts(monitor_box_texts());
  write_watch_tables();
  put_image_texts(watch_texts());
  put_texts(kCommandFormats);
  put_image_texts(monitor_command_texts());
  put_texts(kSpaceCommandTexts);
  put_texts(kSystemDumpTexts);
  put_texts(kInspectorTexts);
  put_texts(kLocationMenuTexts);
  put_object_watch_layout();
}

void set_debug_flag() { wr32(kDebugFlag, 1); }

#include "game/debug/watch_windows.h"

#include <algorithm>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/monitor_entries.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// A watch layout: 24-byte records; record 0 holds the window's title and
// the number of records, each further one a field of the watched record.
class WatchField : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 24;
  using GuestRecord::GuestRecord;

  // Record 0: the window's title; the others: the field's label.
  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(0); }
  // Record 0: the number of records, itself included; the others: the
  // type code.
  constexpr GuestField<std::int32_t> type_or_count() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> element_count() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::uint32_t> format() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::uint32_t> flag_table() const { return field<std::uint32_t>(16); }
  constexpr GuestField<std::uint8_t> read_only() const { return field<std::uint8_t>(20); }
};

// A flag table: 24-byte records; record 0's first word counts them, itself
// included, each further one is a mask and the flag's name.
constexpr std::uint32_t kFlagRecordBytes = 24;
constexpr std::uint32_t kFlagNameOffset = 4;
constexpr std::uint32_t kFlagNameBytes = 20;

// The type codes whose meaning the monitor itself fixes.
constexpr std::int32_t kByteType = 0;
constexpr std::int32_t kIntegerType = 3;
constexpr std::int32_t kOtherIntegerType = 4;
constexpr std::int32_t kFloatType = 5;
constexpr std::int32_t kScannedType = 7;
constexpr std::int32_t kTextType = 8;
constexpr std::int32_t kFlagsType = 10;
constexpr std::uint32_t kTypeCodes = 12;

// Game data: the size of one element of each type code, the cases that
// format them, the texts of a yes-no byte, the format of a text and the
// scan format of type code 7.
constexpr std::uint32_t kElementSizes = 0x50339C;
constexpr std::uint32_t kFormatCases = 0x42D95C;
constexpr std::uint32_t kYesText = 0x4F2EBA;
constexpr std::uint32_t kNoText = 0x4F2EBF;
constexpr std::uint32_t kTextFormat = 0x4F2ECA;
constexpr std::uint32_t kScanFormat = 0x4F2EB7;
constexpr std::uint32_t kMissingRecordMessage = 0x4F2E98;

// The window and its entries.
constexpr std::int32_t kWatchX = 5;
constexpr std::int32_t kWatchY = 5;
constexpr std::int32_t kWatchW = 20;
constexpr std::int32_t kWatchH = 10;
constexpr std::int32_t kEntryColumn = 2;
constexpr std::int32_t kFirstEntryRow = 2;
constexpr std::int32_t kFlagsEntryWidth = 65;
// An entry shows up to four characters for each byte of its field.
constexpr std::int32_t kCharactersPerByte = 4;

std::uint32_t element_size(std::int32_t type) {
  return rd32(kElementSizes + 4 * static_cast<std::uint32_t>(type));
}

// The entry of one field at `address`, bound as the field's type code says.
void bind_field(std::uint32_t entry, const WatchField& field, std::uint32_t address) {
  const std::int32_t type = field.type_or_count().get();
  if (type == kByteType && field.element_count().get() > 1) {
    game_call<GameFn::monitor_entry_bind>(entry, kTextType, address);
  } else if (type == kTextType) {
    game_call<GameFn::monitor_entry_bind>(entry, kTextType, rd32(address));
  } else if (type == kFlagsType && field.flag_table().get() != 0) {
    game_call<GameFn::monitor_entry_bind>(entry, kFlagsType, address);
    MonitorEntry(entry).flag_table().set(field.flag_table().get());
  } else {
    game_call<GameFn::monitor_entry_bind>(entry, type, address);
  }
}

// The entry's text, cut to its buffer.
void set_text(const MonitorEntry& entry, const std::string& text) {
  const auto capacity = static_cast<std::uint32_t>(std::max(entry.capacity().get(), 0));
  if (capacity == 0) return;
  write_guest_text(entry.text().get(), text.substr(0, capacity - 1));
}

void format_value(const MonitorEntry& entry, std::uint32_t format,
                  std::initializer_list<std::uint32_t> value) {
  format_into(entry.text().get(), static_cast<std::uint32_t>(std::max(entry.capacity().get(), 0)),
              format, value);
}

// The names of the flags set in the watched byte, one after the other.
void format_flags(const MonitorEntry& entry) {
  const std::uint32_t table = entry.flag_table().get();
  if (table == 0) return;
  const auto value =
      static_cast<std::uint32_t>(static_cast<std::int32_t>(rds8(entry.watched().get())));
  std::string names;
  const std::uint32_t count = rd32(table);
  for (std::uint32_t i = 1; i < count; ++i) {
    const std::uint32_t flag = table + i * kFlagRecordBytes;
    if ((value & rd32(flag)) != 0)
      names += read_guest_text(flag + kFlagNameOffset, kFlagNameBytes - 1);
  }
  set_text(entry, names);
}

void format_entry(const MonitorEntry& entry) {
  const std::uint32_t watched = entry.watched().get();
  const std::uint32_t format = entry.format();
  const auto format_case = [](GameFn fn, auto body) {
    return guest_case(guest_address_of(fn), body);
  };
  guest_switch(
      rd32(kFormatCases + 4 * static_cast<std::uint32_t>(entry.type().get())),
      format_case(
          GameFn::watch_format_case_yes_no,
          [&] { set_text(entry, read_guest_text(rd8(watched) != 0 ? kYesText : kNoText)); }),
      format_case(GameFn::watch_format_case_word,
                  [&] { format_value(entry, format, {rd32(watched)}); }),
      format_case(GameFn::watch_format_case_text,
                  [&] { format_value(entry, kTextFormat, {watched}); }),
      format_case(GameFn::watch_format_case_flags, [&] { format_flags(entry); }),
      format_case(GameFn::watch_format_case_short,
                  [&] {
                    format_value(entry, format,
                                 {static_cast<std::uint32_t>(std::int32_t{rds16(watched)})});
                  }),
      format_case(GameFn::watch_format_case_integer,
                  [&] { format_value(entry, format, {rd32(watched)}); }),
      format_case(GameFn::watch_format_case_double,
                  [&] {
                    format_value(entry, format, {rd32(watched), rd32(watched + 4)});
                  }),
      format_case(GameFn::watch_format_case_char, [&] {
        format_value(entry, format, {static_cast<std::uint32_t>(std::int32_t{rds8(watched)})});
      }));
}

// A text written back keeps to its field: element count x element size
// bytes, a quarter of the entry's width.
void store_text(const MonitorEntry& entry) {
  const std::int32_t field_bytes = entry.width().get() / kCharactersPerByte;
  if (field_bytes <= 0) return;
  copy_guest_text_bounded(entry.watched().get(), entry.text().get(),
                          static_cast<std::uint32_t>(field_bytes));
}

void store_entry(const MonitorEntry& entry) {
  const std::uint32_t watched = entry.watched().get();
  const std::uint32_t text = entry.text().get();
  switch (entry.type().get()) {
    case kByteType:
      wr8(watched, static_cast<std::uint8_t>(game_call<GameFn::atoi>(text)));
      break;
    case kIntegerType:
    case kOtherIntegerType:
      wr32(watched, game_call<GameFn::atoi>(text));
      break;
    case kFloatType:
      wrf32(watched, static_cast<float>(game_call_x87<GameFn::atof>(text)));
      break;
    case kScannedType:
      game_call<GameFn::sscanf>(text, kScanFormat, watched);
      break;
    case kTextType:
      store_text(entry);
      break;
    default:
      break;
  }
}

}  // namespace

std::uint32_t debug_monitor_watch_window(std::uint32_t layout, std::uint32_t record) {
  if (!monitor_set_up()) return 0;
  if (layout == 0 || record == 0) {
    game_call<GameFn::debug_printf>(kMissingRecordMessage);
    return 0;
  }
  const WatchField title(layout);
  const std::uint32_t window = game_call<GameFn::monitor_window_create>(
      kWatchX, kWatchY, kWatchW, kWatchH, title.text().get());
  if (window == 0) return 0;
  const MonitorWindow watch(window);
  const auto records = static_cast<std::uint32_t>(std::max(title.type_or_count().get(), 0));
  std::uint32_t offset = 0;
  std::int32_t row = kFirstEntryRow;
  for (std::uint32_t i = 1; i < records; ++i) {
    const WatchField field(layout + i * WatchField::kBytes);
    const std::int32_t type = field.type_or_count().get();
    const std::uint32_t field_bytes =
        static_cast<std::uint32_t>(field.element_count().get()) * element_size(type);
    const std::int32_t width = type == kFlagsType
                                   ? kFlagsEntryWidth
                                   : static_cast<std::int32_t>(field_bytes) * kCharactersPerByte;
    const std::uint32_t entry = make_monitor_entry(GameFn::debug_monitor_watch_window, kEntryColumn,
                                                   row++, width, field.text().get());
    append_listed(watch.entries().address(), entry);
    bind_field(entry, field, record + offset);
    const MonitorEntry bound(entry);
    if (field.format().get() != 0)
      copy_guest_text_bounded(bound.format(), field.format().get(), MonitorEntry::kFormatBytes);
    bound.read_only().set(field.read_only().get());
    offset += field_bytes;
  }
  game_call<GameFn::monitor_entries_refresh>(window);
  append_listed(monitor_state().windows().address(), window);
  game_call<GameFn::monitor_redraw>();
  return window;
}

// The walk stops at the first entry that watches nothing.
void monitor_entries_refresh(std::uint32_t window) {
  if (!monitor_set_up()) return;
  for (std::uint32_t node = MonitorWindow(window).entries().get(); node != 0;
       node = rd32(node + kListNodeNext)) {
    const MonitorEntry entry(rd32(node + kListNodeData));
    if (entry.watched().get() == 0) return;
    if (static_cast<std::uint32_t>(entry.type().get()) < kTypeCodes) format_entry(entry);
  }
}

// Entries that watch nothing are passed over.
void monitor_entries_store(std::uint32_t window) {
  if (!monitor_set_up()) return;
  for_each_listed(MonitorWindow(window).entries().get(), [](std::uint32_t address) {
    const MonitorEntry entry(address);
    if (entry.watched().get() != 0) store_entry(entry);
  });
}

void fail_watch_format_case_entry(GameFn format_case) {
  rt_fatal("watch format case %s entered through the map outside a refresh",
           game_function_info(format_case).name);
}

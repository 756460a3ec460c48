#include "game/interface/numbered_texts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/format.h"
#include "game/crt/guest_text.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the two resource names, the scan formats of
// the counting and the storing pass, the message when the table cannot be
// had and the text of a number that no entry has.
constexpr std::uint32_t kBundleName = 0x4F10CF;
constexpr std::uint32_t kTextResourceName = 0x4F10DA;
constexpr std::uint32_t kCountingFormat = 0x4F10E3;
constexpr std::uint32_t kStoringFormat = 0x4F1116;
constexpr std::uint32_t kNoMemoryMessage = 0x4F1106;
constexpr std::uint32_t kDefaultText = 0x4F1189;
constexpr std::uint32_t kNoMemoryExitCode = 1;

constexpr std::uint32_t kBundleRecordBytes = 16;
constexpr std::uint8_t kTextCommentMark = '#';
constexpr std::uint8_t kTextLineFeed = '\n';

// The scan of a line reads at most this many bytes: room for the number,
// the white space around it (an empty line's scan runs on into the next
// line, as the library's scan does) and more than the longest text.
constexpr std::uint32_t kScanWindow = 1024;

// The loaded text resource: its bytes from `start` up to `end`.
struct TextResource {
  std::uint32_t start;
  std::uint32_t end;

  // Calls `visit` with the start of every line that is not a comment. A
  // line ends at its line feed or at the end of the resource.
  template <typename Visit>
  void for_each_entry_line(Visit visit) const {
    for (std::uint32_t line = start; line < end;) {
      if (rd8(line) != kTextCommentMark) visit(line);
      const std::uint8_t* first = guest_ptr(line);
      const std::uint8_t* line_feed = std::find(first, first + (end - line), kTextLineFeed);
      line += static_cast<std::uint32_t>(line_feed - first) + 1;
    }
  }
};

struct Entry {
  std::int32_t number;
  std::string text;
};

// The entry of the line at `line` as the scan format reads it, its text cut
// to the longest that the table holds; a field that the scan does not fill
// is 0 or empty.
Entry read_text_entry(const TextResource& resource, std::uint32_t line, std::uint32_t format) {
  constexpr std::uint32_t kFieldNumber = 0;
  constexpr std::uint32_t kFieldArguments = 4;
  constexpr std::uint32_t kFieldText = 12;
  GuestFrame fields(kFieldText + kScanWindow + 1);
  const std::uint32_t number = fields.address() + kFieldNumber;
  const std::uint32_t text = fields.address() + kFieldText;
  wr32(number, 0);
  wr8(text, 0);
  wr32(fields.address() + kFieldArguments, number);
  wr32(fields.address() + kFieldArguments + 4, text);
  const auto window_end = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(resource.end, std::uint64_t{line} + kScanWindow));
  GuestTextSource source(line, window_end);
  crt_scan(source, format, fields.address() + kFieldArguments);
  return {rds32(number), read_guest_text(text, NumberedTexts::kLongestText)};
}

void load_interface_bundle() {
  const std::uint32_t record =
      game_call<GameFn::mem_alloc_2>(kBundleRecordBytes, kNoSourceFile, kNoSourceLine);
  NumberedTexts::interface_bundle.set(
      record != 0 ? game_call<GameFn::load_bundle>(record, kBundleName) : 0);
}

}  // namespace

void load_text_table() {
  load_interface_bundle();

  GuestFrame size(4);
  wr32(size.address(), 0);
  const std::uint32_t data =
      load_required_resource(GameFn::load_text_table, kTextResourceName, size.address());
  const TextResource resource{data, data + rd32(size.address())};

  // The counting pass sizes the block; the storing pass keeps each text to
  // the length that was counted for it.
  std::vector<std::uint32_t> lengths;
  std::uint64_t total = 0;
  resource.for_each_entry_line([&](std::uint32_t line) {
    const Entry entry = read_text_entry(resource, line, kCountingFormat);
    lengths.push_back(static_cast<std::uint32_t>(entry.text.size()));
    total += entry.text.size() + 1 + NumberedTexts::kEntryBytes;
  });
  NumberedTexts::count.set(static_cast<std::int32_t>(lengths.size()));

  const std::uint32_t table =
      total > UINT32_MAX
          ? 0
          : game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(total), kNoAllocationKind,
                                         kNoSourceFile, kNoSourceLine);
  if (table == 0) call_fatal_error(GameFn::load_text_table, kNoMemoryExitCode, kNoMemoryMessage);
  NumberedTexts::table.set(table);

  std::uint32_t texts =
      table + static_cast<std::uint32_t>(lengths.size()) * NumberedTexts::kEntryBytes;
  std::size_t index = 0;
  resource.for_each_entry_line([&](std::uint32_t line) {
    Entry entry = read_text_entry(resource, line, kStoringFormat);
    entry.text.resize(std::min<std::size_t>(entry.text.size(), lengths[index]));
    const std::uint32_t slot =
        table + static_cast<std::uint32_t>(index) * NumberedTexts::kEntryBytes;
    wr32(slot + NumberedTexts::kEntryNumber, static_cast<std::uint32_t>(entry.number));
    wr32(slot + NumberedTexts::kEntryText, texts);
    write_guest_text(texts, entry.text);
    texts += static_cast<std::uint32_t>(entry.text.size()) + 1;
    ++index;
  });
  game_call<GameFn::release_resource>(data);
}

void free_text_table() {
  if (const std::uint32_t bundle = NumberedTexts::interface_bundle.get(); bundle != 0) {
    game_call<GameFn::free_bundle>(bundle);
    game_call<GameFn::mem_release>(bundle);
    NumberedTexts::interface_bundle.set(0);
  }
  if (const std::uint32_t table = NumberedTexts::table.get(); table != 0) {
    game_call<GameFn::mem_free>(table, kNoSourceFile, kNoSourceLine);
    NumberedTexts::table.set(0);
  }
}

std::uint32_t get_numbered_text(std::int32_t number) {
  const std::uint32_t table = NumberedTexts::table.get();
  if (table == 0) return kDefaultText;
  const std::int32_t count = NumberedTexts::count.get();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = table + static_cast<std::uint32_t>(i) * NumberedTexts::kEntryBytes;
    if (rds32(entry + NumberedTexts::kEntryNumber) == number)
      return rd32(entry + NumberedTexts::kEntryText);
  }
  return kDefaultText;
}

std::uint32_t numbered_file_name(std::int32_t number) {
  const std::uint32_t text = game_call<GameFn::get_numbered_text>(number);
  return text == kDefaultText || rd8(text) == 0 ? 0 : text;
}

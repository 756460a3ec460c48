/*
 * Gives models their arrays of texture entries and shares each array by name. model_load_textured
 * looks in the list first; on a miss it reads and checks the file, lists the array, hands it to
 * the model and then loads the pictures. The list head is shared state: adding puts a record at
 * the front, while lookup goes by name and release by the array's address. Models using the same
 * table hold the same array, so a picture set through one of them shows on the others too.
 */
#include "game/pictures/texture_tables.h"

#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/load_report.h"
#include "game/pictures/model_image.h"
#include "game/pictures/model_library_file.h"
#include "game/pictures/picture_cache.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the load report's lines.
constexpr std::uint32_t kTextureNotFoundLine = 0x502030;
constexpr NoBlockReport kNoEntries{0x502050, 0x502070};
constexpr VersionReport kTextureVersionReport{0x502090, 0x5020FB, 0x5020B8, 0x5020DC};
constexpr std::uint32_t kNoTableLines[] = {0x5021D8, 0x502210};

// A texture table file: its header, then the entries.
constexpr std::uint32_t kHeaderWordBytes = 4;  // the entries' size and count
constexpr std::uint32_t kVersionBytes = 2;
// The size, count and version take 4 + 4 + 2 = 10 bytes, so the reader has to seek to get from
// there to the entries.
constexpr std::uint32_t kEntriesOffset = 30;

// What `model_set_texture_picture` takes: a picture and its name.
class NamedPicture : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> picture() const { return field<std::uint32_t>(0); }
  constexpr std::uint32_t name() const { return address() + 4; }
};

TextureEntry texture_entry(std::uint32_t entries, std::uint32_t index) {
  return TextureEntry(entries + index * TextureEntry::kBytes);
}

// The name under which the model is cached, for the report.
std::string cached_model_name(const Model& model) {
  for (CacheEntry entry(CacheLists::models.get()); entry.address() != 0;
       entry = CacheEntry(entry.next().get())) {
    // The list is keyed by name, so going from a model to its name means walking it and comparing
    // addresses.
    if (entry.item().get() == model.address()) {
      return read_guest_text(entry.name(), kLibraryNameBytes - 1);
    }
  }
  // A model that is not in the list still gets a report that reads as a sentence.
  return "the model";
}

// What is wrong when a table of `entries` entries cannot colour the model's
// faces; nothing when it can.
std::optional<std::string> table_fault(const Model& model, std::int32_t entries) {
  // The fault text is phrased to follow "whose", so a change to its wording has to fit the
  // sentence built below.
  const auto fault = model_material_fault(model, entries);
  if (!fault) return std::nullopt;
  return "too few entries for " + cached_model_name(model) + ", whose " + *fault;
}

// Reads the table's file into a new array, checked against the model; the
// array and its entry count.
std::pair<std::uint32_t, std::int32_t> read_texture_table(const Model& model, std::uint32_t name) {
  ModelLibraryFile file(GameFn::model_load_textured, name, kTextureNotFoundLine);
  const std::uint32_t size = file.read_header_value(kHeaderWordBytes);
  const std::uint32_t entries = file.allocate(size, kNoEntries);
  const std::uint32_t count = file.read_header_value(kHeaderWordBytes, entries);
  file.check_version(file.read_header_value(kVersionBytes, entries), kTextureVersionReport, entries);
  file.seek(kEntriesOffset);
  file.read_block(entries, size);
  file.close();
  // Dividing the size, instead of multiplying the count, keeps a huge count from wrapping round 32
  // bits and passing the test.
  if (count > size / TextureEntry::kBytes) {
    file.fail_because(
        std::to_string(count) + " entries, more than its " + std::to_string(size) + " bytes hold",
        entries);
  }
  // A count that passed the test above is small enough for the signed type.
  const auto table_count = static_cast<std::int32_t>(count);
  // Checked before the table is listed, so a table too short for this model does not reach the
  // shared list.
  if (const auto fault = table_fault(model, table_count)) file.fail_because(*fault, entries);
  return {entries, table_count};
}

// Loads the picture of each entry that names one; the model takes the
// palette of the first decoded with one.
void load_entry_pictures(const Model& model, std::uint32_t entries, std::int32_t count) {
  GuestFrame name(kRecordNameBytes);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
    const TextureEntry entry = texture_entry(entries, i);
    // The value read from the file is no picture address, so it is cleared first. An entry without
    // a name keeps the 0, which model_set_texture_picture takes as having no picture.
    entry.picture().set(0);
    if (rd8(entry.picture_name()) == 0) continue;
    // The load gets a bounded copy of the name in a buffer that is reused for each entry.
    copy_guest_text_bounded(name.address(), entry.picture_name(), kRecordNameBytes);
    game_call<GameFn::picture_load>(name.address(), entry.address(), model.address());
  }
}

}  // namespace

void model_load_textured(std::uint32_t model_address, std::uint32_t name) {
  const Model model(model_address);
  const TextureTable cached(find_named_entry<TextureTable>(CacheLists::texture_tables, name));
  if (cached.address() != 0) {
    // The table was checked against the model it was loaded for; this model's faces may use more
    // entries, so it is checked again before a user is added.
    if (const auto fault = table_fault(model, cached.count().get())) {
      fail_picture_load(GameFn::model_load_textured, {LoadReportLine::problem(name, *fault)});
    }
    // Counts users beyond the first: 0 stands for one user, and a second model makes it 1.
    cached.extra_users().set(cached.extra_users().get() + 1);
    model.texture_entries().set(cached.entries().get());
    return;
  }
  const auto [entries, count] = read_texture_table(model, name);
  game_call<GameFn::texture_table_add>(entries, count, name);
  // Set before the pictures load, since picture_load is given this model as well.
  model.texture_entries().set(entries);
  load_entry_pictures(model, entries, count);
}

void texture_table_add(std::uint32_t entries, std::int32_t count, std::uint32_t name) {
  const TextureTable table(game_call<GameFn::picture_alloc>(TextureTable::kBytes));
  if (table.address() == 0) {
    fail_picture_load(GameFn::texture_table_add, {LoadReportLine::text(kNoTableLines[0]),
                                                  LoadReportLine::text(kNoTableLines[1])});
  }
  copy_guest_text_bounded(table.name(), name, kLibraryNameBytes);
  table.extra_users().set(0);
  table.count().set(count);
  table.entries().set(entries);
  // The old head is linked in before the head is replaced, otherwise the rest of the list would be
  // lost.
  table.next().set(CacheLists::texture_tables.get());
  CacheLists::texture_tables.set(table.address());
}

std::uint32_t model_find_textured(std::uint32_t name) {
  return find_named_entry<TextureTable>(CacheLists::texture_tables, name);
}

void texture_table_release(std::uint32_t entries) {
  // Matches on the array's address, which is what a model holds, and not on the table's name.
  release_list_entry<TextureTable>(CacheLists::texture_tables, entries, &TextureTable::entries,
                                   &free_table_entries);
}

void texture_entries_free(std::uint32_t entries, std::int32_t count) {
  free_texture_entries(entries, count);
}

std::uint32_t model_set_texture_picture(std::uint32_t model, std::uint32_t source_address,
                                        std::int32_t index) {
  const TextureEntry entry =
      texture_entry(Model(model).texture_entries().get(), static_cast<std::uint32_t>(index));
  // Tested before the cache is touched, so a refused call changes no user count.
  if (entry.picture().get() == 0) return 1;
  const NamedPicture source(source_address);
  const CacheEntry cached(game_call<GameFn::picture_cache_find>(source.name()));
  if (cached.address() != 0) {
    cached.extra_users().set(cached.extra_users().get() + 1);
  } else {
    game_call<GameFn::picture_cache_add>(source.picture().get(), source.name());
  }
  entry.picture().set(source.picture().get());
  return 0;
}

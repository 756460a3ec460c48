/*
 * Lays out library records as bytes in two passes: sizes first, since the offset table and the
 * child links point at records not yet written, then the images. `record_bytes` gives the sizes
 * and `library_record_offset` sums them, so `record_image` must write exactly as many bytes as
 * `record_bytes` counts, or the offsets of later records go wrong. The saved block is built on its
 * own, from fixed positions.
 */
#include "tests/game/support/library_index_builder.h"

#include <utility>

namespace {

constexpr std::uint32_t kRecordHeaderBytes = 20;
constexpr std::size_t kSavedBlockBytes = 540;
constexpr std::size_t kReadCountOffset = 256;
constexpr std::size_t kReadListOffset = 260;
constexpr std::uint8_t kPictureFlag = 2, kPlaceFlag = 4;

// A text that is given but empty still takes one byte, its NUL, and so gets an offset of its own.
std::uint32_t text_bytes(const std::optional<std::string>& text) {
  return text ? static_cast<std::uint32_t>(text->size()) + 1 : 0;
}

std::uint32_t record_bytes(const LibraryRecordPlan& record) {
  std::uint32_t bytes = kRecordHeaderBytes +
                        4 * static_cast<std::uint32_t>(record.children.size()) +
                        text_bytes(record.name) + text_bytes(record.title) +
                        text_bytes(record.body) + text_bytes(record.place);
  // The 4 bytes are the width and height words ahead of the pixels.
  if (record.picture)
    bytes += 4 + static_cast<std::uint32_t>(record.picture->width * record.picture->height);
  return bytes;
}

void put_text(Bytes& out, const std::string& text) {
  append(out, text);
  out.push_back(0);
}

// The record at area offset `start`; its texts follow its child offsets.
Bytes record_image(const LibraryRecordPlan& record, std::uint32_t start,
                   const std::vector<LibraryRecordPlan>& records) {
  std::uint32_t at =
      start + kRecordHeaderBytes + 4 * static_cast<std::uint32_t>(record.children.size());
  // Hands out offsets by advancing `at`, so the calls must come in the order in which the texts
  // are written below. With no children and `start` 100, the texts "A", "First" and "Text" get
  // 120, 122 and 128, and `at` ends at 133.
  const auto place_of = [&](const std::optional<std::string>& text) {
    if (!text) return 0u;
    const std::uint32_t offset = at;
    at += text_bytes(text);
    return offset;
  };
  const std::uint32_t name = place_of(record.name), title = place_of(record.title),
                      body = place_of(record.body), place = place_of(record.place);
  // The picture comes after the last text, where `at` now stands.
  const std::uint32_t picture = record.picture ? at : 0;
  std::uint8_t flags = record.extra_flags;
  if (record.picture) flags |= kPictureFlag;
  if (record.place) flags |= kPlaceFlag;

  Bytes out;
  put_le(out, static_cast<std::uint32_t>(record.children.size()), 2);
  out.push_back(flags);
  out.push_back(0);
  // Place and picture share the fourth field. A record with both gets both flags and both sets of
  // bytes, but the field holds the place offset.
  for (const std::uint32_t offset : {name, title, body, record.place ? place : picture})
    put_le(out, offset, 4);
  for (const std::int32_t child : record.children)
    put_le(out, library_record_offset(records, static_cast<std::size_t>(child)), 4);
  for (const auto* text : {&record.name, &record.title, &record.body, &record.place})
    if (*text) put_text(out, **text);
  if (record.picture) {
    put_le(out, static_cast<std::uint16_t>(record.picture->width), 2);
    put_le(out, static_cast<std::uint16_t>(record.picture->height), 2);
    out.insert(out.end(), static_cast<std::size_t>(record.picture->width * record.picture->height),
               record.picture->colour);
  }
  return out;
}

}  // namespace

LibraryRecordPlan library_record(std::string name, std::string title, std::string body,
                                 std::vector<std::int32_t> children) {
  LibraryRecordPlan record;
  record.name = std::move(name);
  record.title = std::move(title);
  record.body = std::move(body);
  record.children = std::move(children);
  return record;
}

LibraryRecordPlan with_picture(LibraryRecordPlan record, const LibraryPicturePlan& picture) {
  record.picture = picture;
  return record;
}

LibraryRecordPlan with_place(LibraryRecordPlan record, std::string place) {
  record.place = std::move(place);
  return record;
}

// An index at or beyond the end gives the length of the whole record area, which `library_index`
// uses for its last offset.
std::uint32_t library_record_offset(const std::vector<LibraryRecordPlan>& records, std::size_t i) {
  std::uint32_t offset = 0;
  for (std::size_t k = 0; k < i && k < records.size(); ++k) offset += record_bytes(records[k]);
  return offset;
}

std::uint32_t library_record_area_offset(const std::vector<LibraryRecordPlan>& records) {
  // The count word and N + 1 offsets: 4 + 4 * (N + 1), so 20 for three records.
  return 8 + 4 * static_cast<std::uint32_t>(records.size());
}

Bytes library_index(const std::vector<LibraryRecordPlan>& records) {
  Bytes out;
  put_le(out, static_cast<std::uint32_t>(records.size()), 4);
  // Runs one past the last record, so that each record's end can be read as the next offset.
  for (std::size_t i = 0; i <= records.size(); ++i)
    put_le(out, library_record_offset(records, i), 4);
  for (std::size_t i = 0; i < records.size(); ++i)
    append(out, record_image(records[i], library_record_offset(records, i), records));
  return out;
}

Bytes library_saved_block(const std::vector<std::int32_t>& hidden,
                          const std::vector<LibraryReadPlan>& read,
                          std::optional<std::int32_t> count) {
  Bytes out(kSavedBlockBytes, 0);
  // Record 10 is bit 2 of byte 1. Indexes must lie from 0 to 2047 to stay ahead of the count at
  // byte 256.
  for (const std::int32_t index : hidden)
    out[static_cast<std::size_t>(index >> 3)] |= static_cast<std::uint8_t>(1u << (index & 7));
  const auto words = [&](std::size_t at, std::uint32_t value) {
    for (std::size_t b = 0; b < 4; ++b) out[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
  };
  // A given `count` is written as it is, so that it can disagree with the list that follows.
  words(kReadCountOffset,
        static_cast<std::uint32_t>(count.value_or(static_cast<std::int32_t>(read.size()))));
  // Each entry is the carried word and then the link id, 8 bytes; the block has room for (540 -
  // 260) / 8 = 35 of them.
  for (std::size_t i = 0; i < read.size(); ++i) {
    words(kReadListOffset + 8 * i, read[i].carried);
    words(kReadListOffset + 8 * i + 4, static_cast<std::uint32_t>(read[i].link_id));
  }
  return out;
}

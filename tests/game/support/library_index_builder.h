// The entry library's resources: the index (the record count N, N + 1
// record offsets, then the record area with the root first) built from a
// list of records by their indexes, and the 540-byte saved block (hidden bit
// set, read-list count, read list) that the initial library resource starts
// with and a saved game keeps.
//
//   library_index({library_record("Root", "The root", "", {1, 2}),
//                  library_record("A", "First", "Text"), library_record("B", "Second", "")});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

// A picture of the record: a `Bitmap` of width x height pixels of one
// colour.
struct LibraryPicturePlan {
  std::int16_t width = 0, height = 0;
  std::uint8_t colour = 0;
};

// One record. A text that is not given has offset 0; the record's child
// offsets name the records of `children` by index. A picture sets flag bit
// 1, a place text bit 2; `extra_flags` adds further flag bits.
struct LibraryRecordPlan {
  std::optional<std::string> name, title, body;
  std::vector<std::int32_t> children;
  std::optional<LibraryPicturePlan> picture;
  std::optional<std::string> place;
  std::uint8_t extra_flags = 0;
};

// A record with these texts and children.
LibraryRecordPlan library_record(std::string name, std::string title, std::string body,
                                 std::vector<std::int32_t> children = {});

// The record with a picture, or with a place text.
LibraryRecordPlan with_picture(LibraryRecordPlan record, const LibraryPicturePlan& picture);
LibraryRecordPlan with_place(LibraryRecordPlan record, std::string place);

Bytes library_index(const std::vector<LibraryRecordPlan>& records);

// Where record i starts in the index built from `records`, counted from the
// start of the record area, and where the record area starts in it.
std::uint32_t library_record_offset(const std::vector<LibraryRecordPlan>& records, std::size_t i);
std::uint32_t library_record_area_offset(const std::vector<LibraryRecordPlan>& records);

// One record of the read list: its link id and the word carried with it.
struct LibraryReadPlan {
  std::int32_t link_id;
  std::uint32_t carried = 0;
};

// The saved block: the bits of the records `hidden` set, then the count
// (the list's size unless given) and the read list.
Bytes library_saved_block(const std::vector<std::int32_t>& hidden,
                          const std::vector<LibraryReadPlan>& read = {},
                          std::optional<std::int32_t> count = std::nullopt);

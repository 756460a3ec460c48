#include "tools/synthetic_install/pictures.h"

#include <array>
#include <optional>
#include <utility>

#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/screen/packed_picture_builder.h"

namespace {

constexpr std::uint8_t kFrameColour = 31;
// Frames are coded as runs behind 2-bit codes, the one kind that both the
// sprite's copy and the direct drawing of large frames take; their base
// colour is left out when drawn.
constexpr std::uint16_t kTwoBitCoded = 2;
constexpr std::uint8_t kUndrawnColour = 13;

}  // namespace

Bytes framed_picture(std::uint16_t width, std::uint16_t height, std::uint8_t colour) {
  Bytes bytes;
  put_le(bytes, width, 2);
  put_le(bytes, height, 2);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      bytes.push_back(x == 0 || y == 0 || x + 1 == width || y + 1 == height ? kFrameColour
                                                                              : colour);
  return bytes;
}

Bytes picture_bundle(const std::vector<Bytes>& pictures) {
  Bytes bytes;
  put_le(bytes, static_cast<std::uint32_t>(pictures.size()), 2);
  auto offset = static_cast<std::uint32_t>(2 + 4 * pictures.size());
  for (const Bytes& picture : pictures) {
    put_le(bytes, offset, 4);
    offset += static_cast<std::uint32_t>(picture.size());
  }
  for (const Bytes& picture : pictures) append(bytes, picture);
  return bytes;
}

namespace {

// Adds the command that shows `pixels` as one frame.
void add_frame(SpriteScriptBuilder& script, std::int32_t width, std::int32_t height,
               const Bytes& pixels) {
  const Bytes frame = packed_test::packed_picture(
      kTwoBitCoded, kUndrawnColour, packed_test::encode_two_bit(pixels, kUndrawnColour));
  script.command("COMP", {width, height}, frame);
}

Bytes script_bytes(const SpriteScriptBuilder& script) {
  return Bytes(script.bytes().begin(), script.bytes().end());
}

// The script that shows `pixels` as one frame and ends, first putting the
// sprite's point at `place` when one is given.
Bytes frame_script(std::optional<std::pair<std::int32_t, std::int32_t>> place, std::int32_t width,
                   std::int32_t height, const Bytes& pixels) {
  SpriteScriptBuilder script;
  if (place) script.command("POSN", {place->first, place->second});
  add_frame(script, width, height, pixels);
  script.command("EXAT", {});
  return script_bytes(script);
}

// The file of `scripts`, with the sequences each naming the script of that
// index when there are any.
Bytes file_of_scripts(const std::vector<Bytes>& scripts,
                      const std::vector<std::uint32_t>& sequence_frames) {
  Bytes all_scripts;
  std::vector<std::uint32_t> script_offsets;
  for (const Bytes& script : scripts) {
    script_offsets.push_back(static_cast<std::uint32_t>(all_scripts.size()));
    append(all_scripts, script);
  }
  if (sequence_frames.empty()) return sprite_file(std::nullopt, all_scripts);
  // Offsets count from the "LIST" tag: its three words, the table, then
  // the scripts.
  const auto first_script = static_cast<std::uint32_t>(12 + 4 * sequence_frames.size());
  std::vector<std::uint32_t> offsets;
  for (const std::uint32_t frame : sequence_frames)
    offsets.push_back(first_script + script_offsets.at(frame));
  return sprite_file(offsets, all_scripts);
}

// The file of one frame script for each of `frames`.
Bytes file_of_frames(std::optional<std::pair<std::int32_t, std::int32_t>> place,
                     std::int32_t width, std::int32_t height, const std::vector<Bytes>& frames,
                     const std::vector<std::uint32_t>& sequence_frames) {
  std::vector<Bytes> scripts;
  for (const Bytes& pixels : frames) scripts.push_back(frame_script(place, width, height, pixels));
  return file_of_scripts(scripts, sequence_frames);
}

}  // namespace

Bytes placed_sprite_file(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         const std::vector<Bytes>& frames,
                         const std::vector<std::uint32_t>& sequence_frames) {
  return file_of_frames(std::pair{x, y}, width, height, frames, sequence_frames);
}

Bytes sequence_placed_sprite_file(std::int32_t width, std::int32_t height, const Bytes& frame,
                                  const std::vector<std::pair<std::int32_t, std::int32_t>>& places) {
  std::vector<Bytes> scripts;
  std::vector<std::uint32_t> sequence_scripts;
  for (const auto& place : places) {
    sequence_scripts.push_back(static_cast<std::uint32_t>(scripts.size()));
    scripts.push_back(frame_script(place, width, height, frame));
  }
  return file_of_scripts(scripts, sequence_scripts);
}

Bytes palette_sprite_file(const Bytes& palette, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, const Bytes& pixels) {
  SpriteScriptBuilder script;
  script.command("RGBP", {}, ScriptBytes(palette.begin(), palette.end()));
  script.command("POSN", {x, y});
  add_frame(script, width, height, pixels);
  script.command("EXAT", {});
  return sprite_file(std::nullopt, script_bytes(script));
}

Bytes standing_sprite_file(std::int32_t width, std::int32_t height,
                           const std::vector<Bytes>& frames,
                           const std::vector<std::uint32_t>& sequence_frames) {
  return file_of_frames(std::nullopt, width, height, frames, sequence_frames);
}

Bytes aimed_sprite_file(std::int32_t width, std::int32_t height, const Bytes& frame,
                        std::int32_t aim_x, std::int32_t aim_y) {
  SpriteScriptBuilder script;
  script.command("MPOS", {aim_x, aim_y});
  add_frame(script, width, height, frame);
  script.command("EXAT", {});
  return sprite_file(std::nullopt, script_bytes(script));
}

Bytes walking_sprite_file(std::int32_t width, std::int32_t height, const Bytes& standing,
                          const std::array<Bytes, 2>& strides, std::uint32_t sequences,
                          std::uint32_t walking_sequences) {
  std::vector<Bytes> scripts = {frame_script(std::nullopt, width, height, standing)};
  std::vector<std::uint32_t> sequence_frames(sequences, 0);
  for (std::uint32_t k = 0; k < walking_sequences && k < sequences; ++k) {
    // Two frames back to back, so that each waits for the next scene
    // update, then the jump to the sequence's own start.
    SpriteScriptBuilder cycle;
    for (const Bytes& pixels : strides) add_frame(cycle, width, height, pixels);
    cycle.command("JUMP", {static_cast<std::int32_t>(k)});
    sequence_frames[k] = static_cast<std::uint32_t>(scripts.size());
    scripts.push_back(script_bytes(cycle));
  }
  return file_of_scripts(scripts, sequence_frames);
}

namespace {

std::uint32_t file_word(const Bytes& file, std::size_t at) {
  return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                    file[at + 3] << 24);
}

// A frame of a "COMP" command from its picture on: the drawing decodes a
// frame keyed on colour 13 (runs always, raw ones into a copy that large
// frames do not get) and sends any other to the packed drawing, which draws
// no raw frame.
constexpr std::uint16_t kRawCoded = 4;
constexpr std::int64_t kLargestCopiedFrame = 0x10000;

bool frame_drawn(const Bytes& file, std::size_t command, std::size_t length) {
  constexpr std::size_t kPictureAt = 16;
  if (length < kPictureAt + 4) return false;
  const std::int64_t pixels = std::int64_t{static_cast<std::int32_t>(file_word(file, command + 8))} *
                              static_cast<std::int32_t>(file_word(file, command + 12));
  const std::uint8_t key = file[command + kPictureAt];
  const auto kind = static_cast<std::uint16_t>(file[command + kPictureAt + 2] |
                                               file[command + kPictureAt + 3] << 8);
  if (key != kUndrawnColour) return false;
  return kind == kTwoBitCoded || (kind == kRawCoded && pixels <= kLargestCopiedFrame);
}

}  // namespace

bool sprite_frames_drawn(const Bytes& file) {
  // The tag and two words, then the "LIST" block (its tag, the length of
  // the rest) when the file has sequences.
  constexpr std::uint32_t kListTag = 0x4C495354;
  std::size_t at = 12;
  if (at + 8 <= file.size() && file_word(file, at) == kListTag) at += 8 + file_word(file, at + 4);
  while (at < file.size()) {
    if (at + 8 > file.size()) return false;
    const std::size_t length = file_word(file, at + 4);
    if (length < 8 || length > file.size() - at) return false;
    if (file_word(file, at) == script_word("COMP") && !frame_drawn(file, at, length)) return false;
    at += length;
  }
  return true;
}

void poke_picture_code_tables() { packed_test::poke_code_tables(); }

Bytes lower_palette_half() {
  Bytes palette;
  for (std::uint32_t i = 0; i < 128; ++i) {
    const auto step = static_cast<std::uint8_t>((i % 32) * 2);
    switch (i / 32) {
      case 0: palette.insert(palette.end(), {step, step, step}); break;
      case 1: palette.insert(palette.end(), {0, static_cast<std::uint8_t>(step / 2), step}); break;
      case 2: palette.insert(palette.end(), {0, step, static_cast<std::uint8_t>(step / 3)}); break;
      default: palette.insert(palette.end(), {step, static_cast<std::uint8_t>(step * 3 / 4), 0});
    }
  }
  return palette;
}

namespace {

struct PanelTextColour {
  std::uint32_t entry;
  std::uint8_t red, green, blue;
};
constexpr PanelTextColour kPanelTextColours[] = {{0xA9, 6, 10, 18}, {0xAD, 63, 60, 36}};

}  // namespace

void put_panel_text_colours(Bytes& palette, std::uint32_t first) {
  for (const PanelTextColour& colour : kPanelTextColours) {
    const std::size_t at = 3 * std::size_t{colour.entry - first};
    palette.at(at) = colour.red;
    palette.at(at + 1) = colour.green;
    palette.at(at + 2) = colour.blue;
  }
}

Bytes upper_palette_half() {
  Bytes palette;
  for (std::uint32_t i = 0; i < 128; ++i)
    palette.insert(palette.end(), {63, static_cast<std::uint8_t>(i / 2), 8});
  put_panel_text_colours(palette, 128);
  return palette;
}

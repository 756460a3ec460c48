// Writes the seed corpus of every fuzz target: <folder>/<target>/<seed>, each
// seed a well-formed input of the target's layout made by the builders the
// tests use.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz/ai_program_actions.h"
#include "fuzz/small_disc.h"
#include "runtime/host/cd_audio_track_file.h"
#include "setup/core/game_files.h"
#include "setup/core/uninstall_entry.h"
#include "setup/platform/key_file.h"
#include "tests/game/debug/shown_files.h"
#include "tests/game/locations/cursor_resources.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/support/movie_code_streams.h"
#include "tests/game/support/movie_file_builder.h"
#include "tests/game/planets/solar_system_member.h"
#include "tests/game/support/world_database_builder.h"
#include "tests/game/support/world_entry_builder.h"
#include "tests/game/support/world_line_builder.h"
#include "tests/game/render3d/draw_script_programs.h"
#include "tests/game/resources/archive_builder.h"
#include "tests/game/screen/adpcm_streams.h"
#include "tests/game/screen/packed_picture_builder.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tests/game/space/keys/keys_file_bytes.h"
#include "tests/game/sosdriver/driver_file_builder.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/conversation_texts.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/dialogue_script_builder.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/field_bytes.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/library_index_builder.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/message_log_bytes.h"
#include "tests/game/support/movie_catalogue_builder.h"
#include "tests/game/support/scene_state_bytes.h"
#include "tests/game/support/space_state_bytes.h"
#include "tests/game/support/space_sprite_builder.h"
#include "tests/game/support/tactics_builder.h"
#include "tests/game/video/driver_image_builder.h"
#include "tests/host/cd_track_files.h"
#include "tests/setup/support/disc_images.h"
#include "tests/setup/support/pbm_builder.h"
#include "tests/setup/support/zip_builder.h"
#include "tests/support/le_image_builder.h"

namespace {

using Seeds = std::vector<std::pair<std::string, Bytes>>;

// Low byte first, and only the low 16 bits are kept: 700 becomes BC 02, while 70000 would become
// 70 11, which reads back as 4464. A part framed by such a length must therefore stay below 65536
// bytes.
void put_u16(Bytes& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Parameters ended by NUL bytes, then the data.
Bytes texts_then(const std::vector<std::string_view>& texts, std::string_view data) {
  // The data gets no terminator and runs to the end of the input. The parameters Mouse, Speed and
  // 7 with no data give 6 + 6 + 2 = 14 bytes, and an empty parameter would still leave its NUL.
  Bytes out;
  for (const std::string_view text : texts) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Each seed is the plain data's length as a u16 followed by the deflate stream. The same set
// serves two targets, game_inflate_fuzz and setup_inflate_fuzz, so a change of layout here has to
// suit both of them.
Seeds inflate_seeds() {
  struct Stream {
    const char* name;
    Bytes data;
    int level, strategy;
  };
  // Level and strategy steer zlib towards different block types: level 0 emits stored blocks,
  // Z_FIXED forbids dynamic Huffman tables, Z_HUFFMAN_ONLY finds no matches, and Z_RLE limits
  // matches to distance one. The empty entry still yields a valid stream that inflates to nothing.
  const std::vector<Stream> streams = {
      {"stored", text_like_bytes(700, 1), 0, Z_DEFAULT_STRATEGY},
      {"fixed", text_like_bytes(2000, 2), 6, Z_FIXED},
      {"dynamic_text", text_like_bytes(30000, 3), 9, Z_DEFAULT_STRATEGY},
      {"dynamic_picture", picture_like_bytes(20000, 4), 6, Z_DEFAULT_STRATEGY},
      {"huffman_only", picture_like_bytes(5000, 5), 6, Z_HUFFMAN_ONLY},
      {"run_lengths", picture_like_bytes(8000, 6), 6, Z_RLE},
      {"empty", {}, 6, Z_DEFAULT_STRATEGY},
  };
  Seeds seeds;
  for (const Stream& stream : streams) {
    Bytes input;
    // This is the length before compression, not that of the stream behind it: the 30000 bytes of
    // dynamic_text are announced as 30 75. The largest entry stays well inside a u16.
    put_u16(input, stream.data.size());
    append(input, zlib_deflate(stream.data, stream.level, stream.strategy));
    seeds.emplace_back(stream.name, std::move(input));
  }
  return seeds;
}

Seeds game_archive_seeds() {
  // Members as common zip tools write them: a 28-byte extra field in the
  // local header only, a name longer than an entry keeps; and a local header
  // that names another member.
  ArchiveMember stored{"STORED.TXT", text_like_bytes(700, 5), 0};
  // The number after a member's data is its zip method, 0 for stored and 8 for deflated. One
  // member of each kind carries the extra field, because a reader must skip it before the data
  // whichever way the data is kept.
  stored.local_extra = picture_like_bytes(28, 6);
  ArchiveMember deflated{"DEFLATED.TXT", text_like_bytes(900, 7), 8};
  deflated.local_extra = picture_like_bytes(28, 8);
  ArchiveMember other_name{"NAMED.BIN", picture_like_bytes(50, 9), 0};
  other_name.local_name = "OTHER.BIN";
  // The four archives keep their special cases apart, so a mutation of one does not disturb the
  // others. TWENTY_CHARACTERS.TX is exactly 20 characters long and A_LONG_NAME_OF_A_MEMBER.TXT is
  // 27.
  const std::vector<std::vector<ArchiveMember>> archives = {
      {{"TITLE.PBM", picture_like_bytes(4000, 1), 8},
       {"README.TXT", text_like_bytes(600, 2), 0},
       {"EMPTY.DAT", {}, 0}},
      {{"SHIPS.DAT", text_like_bytes(5000, 3), 8, 9, {0xCA, 0xFE, 0, 0}, {'h', 'i'}},
       {"A_LONG_NAME_OF_A_MEMBER.TXT", text_like_bytes(100, 4), 8, 1}},
      {stored, deflated, {"TWENTY_CHARACTERS.TX", text_like_bytes(80, 11), 0}},
      {other_name, {"LAST.BIN", picture_like_bytes(60, 10), 0}},
  };
  Seeds seeds;
  for (std::size_t i = 0; i < archives.size(); ++i) {
    const BuiltArchive built = build_archive(archives[i]);
    Bytes input;
    // The directory comes first behind its own length, and the archive then takes the rest of the
    // input. The target can thus hand the two parts to the reader separately, and a mutation can
    // make them disagree.
    put_u16(input, built.directory.size());
    append(input, built.directory);
    append(input, built.archive);
    seeds.emplace_back("archive" + std::to_string(i + 1), std::move(input));
  }
  return seeds;
}

Seeds picture_decoder_seeds() {
  // The leading byte picks the decoder: 0 for GIF, 1 for ILBM and 2 for PCX. Changing these
  // numbers sends the seeds to a decoder that would refuse them at the first bytes.
  const auto seed = [](std::uint8_t decoder, const Bytes& file) {
    Bytes input = {decoder};
    append(input, file);
    return input;
  };
  GifFile gif;
  gif.screen_width = 24;
  gif.screen_height = 20;
  gif.global_table = test_palette(16);
  // 0xF9 is GIF's graphic control extension, here with the transparency flag set, no delay and
  // colour 3 as the transparent one; 0xFE is a comment extension, which carries no drawing data.
  gif.extensions = {gif_extension(0xF9, {1, 0, 0, 3}), gif_extension(0xFE, bytes_of("made here"))};
  GifImage image;
  image.width = 24;
  image.height = 20;
  // A code size of 4 covers the 16 pixel values that noisy_pixels is asked for. The interlaced
  // copy raises it to 5 together with a local table of 32 colours, so its codes start out one bit
  // wider.
  image.code_size = 4;
  image.pixels = noisy_pixels(24 * 20, 16, 1);
  gif.images.push_back(image);
  // Copied after the image was added, so the copy already holds the picture and images[0] below
  // exists.
  GifFile interlaced = gif;
  interlaced.images[0].interlaced = true;
  interlaced.images[0].local_table = test_palette(32);
  interlaced.images[0].code_size = 5;

  IlbmPicture planar;
  planar.width = 21;
  planar.height = 6;
  // Five planes give 2^5 = 32 pixel values, matching both the range of the noise and the size of
  // the colour map. Width 21 is no multiple of 8 or 16, so the rows of each plane end in padding
  // bits.
  planar.planes = 5;
  planar.masking = 1;
  planar.compression = 1;
  planar.pixels = noisy_pixels(21 * 6, 32, 2);
  planar.colour_map = test_palette(32);
  // Takes over the planar picture's pixels, whose values stay below 32, and stores them one byte
  // each. Masking is turned off because there are no planes left for a mask plane to join.
  IlbmPicture chunky = planar;
  chunky.planes = 8;
  chunky.masking = 0;
  chunky.chunky = true;
  chunky.colour_map = test_palette(256);

  // Hold-and-modify and extra half-brite pictures, and a plain one that
  // names its display mode.
  IlbmPicture hold_and_modify = planar;
  // Six planes give 64 values. In hold-and-modify the top two bits say how the colour is made and
  // the low four either index the palette or replace one component, hence a map of only 16
  // colours.
  hold_and_modify.planes = 6;
  hold_and_modify.masking = 0;
  hold_and_modify.pixels = noisy_pixels(21 * 6, 64, 4);
  hold_and_modify.colour_map = test_palette(16);
  hold_and_modify.display_mode = 0x800;
  IlbmPicture half_brite = hold_and_modify;
  // Half-brite uses the same six planes differently: values 0 to 31 name the map's 32 colours, and
  // 32 to 63 name those colours at half brightness. The mode bit alone tells a decoder which
  // reading applies.
  half_brite.colour_map = test_palette(32);
  half_brite.display_mode = 0x80;
  IlbmPicture high_resolution = planar;
  // 0x8004 contains neither the 0x800 bit nor the 0x80 bit used above, so a decoder has to read
  // the mode and still treat this picture as an ordinary palette picture.
  high_resolution.display_mode = 0x8004;

  PcxPicture pcx;
  pcx.width = 19;
  pcx.height = 7;
  // PCX rows hold an even number of bytes, so a row 19 pixels wide takes 20, and the decoder must
  // drop the last byte of each row.
  pcx.bytes_per_line = 20;
  pcx.pixels = noisy_pixels(19 * 7, 256, 3);
  pcx.palette = test_palette(256);
  return {{"gif", seed(0, build_gif(gif))},
          {"gif_interlaced_local_table", seed(0, build_gif(interlaced))},
          {"ilbm_planar_packed", seed(1, build_ilbm(planar))},
          {"ilbm_chunky", seed(1, build_ilbm(chunky))},
          {"ilbm_hold_and_modify", seed(1, build_ilbm(hold_and_modify))},
          {"ilbm_extra_half_brite", seed(1, build_ilbm(half_brite))},
          {"ilbm_display_mode", seed(1, build_ilbm(high_resolution))},
          {"pcx", seed(2, build_pcx(pcx))}};
}

Seeds model_file_seeds() {
  // The flags byte, the model's length, the model and then the texture table up to the end of the
  // input. Seeds with flags 0 pass no table and end right after the model; those with flags 1
  // append one.
  const auto seed = [](std::uint8_t flags, const Bytes& model, const Bytes& table) {
    Bytes input = {flags};
    put_u16(input, model.size());
    append(input, model);
    append(input, table);
    return input;
  };
  // three_part_model is called again for the scripted model, so the part flags set on the plain
  // one do not carry over into it.
  ModelData plain = three_part_model();
  plain.part_flags = {0, 1, 0};
  ModelData scripted = three_part_model();
  scripted.scripted = true;
  ModelData billboard;
  billboard.parts.push_back(drawn_part(2, -3, {{0x0001, {0, 1, 2}}}, 3));
  TextureTableData table;
  // The middle entry is left empty, which puts a gap between two named pictures. The last name is
  // exactly 20 characters long.
  table.entries = {{.picture = "A.GIF"}, {}, {.picture = "NAME_OF_TWENTY_BYTES"}};
  const Bytes table_file = build_texture_table(table);
  return {{"plain", seed(0, build_model(plain).file, {})},
          {"scripted", seed(0, build_model(scripted).file, {})},
          {"plain_textured", seed(1, build_model(plain).file, table_file)},
          {"scripted_textured", seed(1, build_model(scripted).file, table_file)},
          {"billboard_textured", seed(1, build_model(billboard).file, table_file)}};
}

Seeds le_loader_seeds() {
  // Six bytes of code at the start of a page. The first fixup's source is byte 1, so it rewrites
  // bytes 1 to 4 and leaves the bytes on both sides alone.
  const std::vector<std::uint8_t> code = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3};
  // Two objects that refer to each other, so relocation has to work in both directions. The fixup
  // at byte 1 aims at offset 0x10 of object 2, which at that object's base of 0x30000 is address
  // 0x30010. Objects are numbered from 1 here.
  LeExecutable plain;
  plain.objects.push_back({.virtual_size = 0x2000,
                           .relocation_base = 0x10000,
                           .flags = kLeObjectReadable | kLeObjectExecutable,
                           .pages = {{.bytes = code,
                                      .fixups = {{.type = 7, .sources = {1}, .object = 2,
                                                  .target_offset = 0x10},
                                                 {.type = 7, .sources = {8, 12},
                                                  .source_list = true, .object = 2,
                                                  .target_offset = 0xF00, .offset32 = true}}}}});
  plain.objects.push_back({.virtual_size = 0x1000,
                           .relocation_base = 0x30000,
                           .flags = kLeObjectReadable | kLeObjectWritable,
                           .pages = {{.bytes = std::vector<std::uint8_t>(100, 0x55),
                                      .fixups = {{.type = 2, .sources = {4}, .object = 1},
                                                 {.type = 6, .sources = {0x20}, .object = 1,
                                                  .target_offset = 8, .object16 = true},
                                                 {.type = 8, .sources = {20}, .object = 1,
                                                  .target_offset = 4}}}}});
  // The stack lies in object 2, whose size is 0x1000, so a start at 0xFF0 leaves 16 bytes above
  // it.
  plain.eip = 0x10;
  plain.esp_object = 2;
  plain.esp = 0xFF0;
  // The same program behind two further headers, so both seeds should load to the same objects
  // once the loader has found its way to the LE header.
  LeExecutable bound = plain;
  bound.leading_headers = {{LeLeadingHeader::Kind::mz_image, 0x200},
                           {LeLeadingHeader::Kind::bound_extender, 0x100}};
  return {{"plain", build_le_image(plain).bytes}, {"bound", build_le_image(bound).bytes}};
}

Seeds iso9660_seeds() { return {{"small_disc", small_disc()}}; }

Seeds cue_sheet_seeds() {
  // The process number keeps two runs at the same time from writing into, or deleting, each
  // other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("merix_cue_seed_" + std::to_string(getpid()));
  const std::filesystem::path sheet = write_small_bin_cue(folder);
  std::ifstream file(sheet, std::ios::binary);
  // Only the sheet's text becomes the seed. It has to be read before the folder is removed, and
  // the track data written beside it goes away with that folder.
  const Bytes text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  // The second sheet is written by hand: it has two FILE lines, indented commands and a pregap
  // index. INDEX 01 at 00:02:00 is minutes, seconds and frames, so at 75 frames a second it lies
  // 150 sectors into its file.
  return {{"bin_cue", text},
          {"cooked_and_files", bytes_of("FILE \"disc.bin\" BINARY\n TRACK 01 MODE1/2048\n"
                                        "  INDEX 01 00:00:00\nFILE \"missing.wav\" WAVE\n"
                                        " TRACK 02 AUDIO\n  INDEX 00 00:00:00\n"
                                        "  INDEX 01 00:02:00\n")}};
}

Seeds nero_image_seeds() {
  const Bytes disc = small_disc();
  // Two images cover both sector forms and both footer versions, since each pairs one form with
  // one footer: cooked sectors with the older DAOI and raw sectors with the newer DAOX.
  return {{"daoi_cooked", nero_image(disc, false, 2, NeroFooter::v1_daoi)},
          {"daox_raw", nero_image(disc, true, 2, NeroFooter::v2_daox)}};
}

Seeds setup_zip_seeds() {
  // A name ending in a slash is how zip marks a folder, so FOLDER/ has no data even though its
  // method is deflate. The closing comment puts 9 bytes after the end record's fixed part, so a
  // reader must search backwards for that record instead of expecting it at a fixed distance.
  return {{"stored_and_deflated",
           build_zip({stored_entry("SETUP/README.TXT", text_like_bytes(300, 1)),
                      deflated_entry("GAME.DAT", picture_like_bytes(6000, 2)),
                      deflated_entry("FOLDER/", {}), stored_entry("EMPTY.TXT", {})},
                     bytes_of("a comment"))}};
}

Seeds ini_file_seeds() {
  // Section, key and new value, then the file to change. The first seed replaces a value that
  // exists, the second names a section the file lacks, and the third starts from an empty file.
  // Quotes, spaces around the equals sign, a comment and both line endings occur among them.
  return {{"set_width",
           texts_then({"Display", "Width", "640"},
                      "; merix's settings\r\n[Display]\r\nWidth=800\r\nHeight = \"600\"\r\n\r\n"
                      "[Sound]\r\nVolume=-12 dB\r\n")},
          {"new_section", texts_then({"Movies", "Smooth", "1"}, "[display]\nwidth=320\n")},
          {"empty_file", texts_then({"Mouse", "Speed", "7"}, "")}};
}

Seeds cd_track_list_seeds() {
  // A line is track number, start and length. In the first list they join without gaps: 15000 +
  // 200 = 15200, and 15200 + 100 = 15300, the leadout. In the second, track 7 covers 10 to 12 and
  // so lies within track 2, which covers 0 to 40. The third starts at track 2 and has no leadout.
  return {{"three_tracks", bytes_of("# the disc\n1 0 15000\n2 15000 200\n3 15200 100\n"
                                    "leadout 15300\n")},
          {"unordered", bytes_of("3 50 4\r\n2 0 40\r\n  7 10 2 extra\r\nleadout 60\r\n")},
          {"no_data_track", bytes_of("2 0 3\n3 3 1\n")}};
}

Seeds cd_track_header_seeds() {
  Bytes sound = cd_wav_header(44100);
  // One byte more than two sectors, so the sound does not end on a sector boundary and its length
  // has to be rounded by whoever counts sectors.
  const Bytes sectors(2 * kCdAudioSectorSize + 1, 0x40);
  append(sound, sectors);
  Bytes other_rate = cd_wav_header(22050);
  append(other_rate, Bytes(300, 0x11));
  return {{"cd_sound", sound}, {"other_rate", other_rate}, {"header_only", cd_wav_header(44100)}};
}

// A description's length, the description, then the script resource.
Bytes object_resources(const DescriptionBuilder& description, const DescriptionBuilder& script) {
  // Both builders yield plain bytes without an outer length, so the u16 here is what marks where
  // the script resource begins.
  Bytes input;
  put_u16(input, description.bytes().size());
  append(input, description.bytes());
  append(input, script.bytes());
  return input;
}

Seeds object_description_seeds() {
  FieldBytes header(kHeaderItemSize);
  // set takes an offset, a width in bytes and a value: this writes four bytes at 0 and one byte at
  // 32. Bytes not set keep the builder's fill, and the two texts start at 40 and 88.
  header.set(0, 4, 0x30012).set(32, 1, 0x20).text(40, "brass lamp").text(88, "lamp-talk-first");
  FieldBytes entry(kDialogueItemSize);
  entry.set(0, 1, 3).text(15, "lamp-answer");
  FieldBytes extra(kExtraItemSize);
  extra.set(0, 4, 1).set(4, 4, 2).set(8, 2, 3);
  DescriptionBuilder plain;
  plain.word(kDescriptionWord).sized(header.bytes());
  // Starts as a copy, so the rich description opens with the same header item and then adds items
  // and lists. The dialogue entry occurs twice with the same bytes, on both sides of the extra
  // item.
  DescriptionBuilder rich = plain;
  rich.word(kDialogueWord)
      .sized(entry.bytes())
      .word(kExtraItemWord)
      .sized(extra.bytes())
      .word(kDialogueWord)
      .sized(entry.bytes())
      .word(kListEndWord)
      .word(0x1102).count(2).group().item(ScriptPayload(0x1113).value(1)).end_group()
      .group({7, 7}).item(ScriptPayload(0x1106))
      .list({ScriptPayload(0x1114), ScriptPayload(0x1114)})
      .end_group()
      .word(0x1103).count(0)
      .word(0x1104).count(1).group().item(ScriptPayload(0x1118)).block(kFirstAnswerWord)
      .item(ScriptPayload(0x1113)).block(kSecondAnswerWord).item(ScriptPayload(0x1115))
      .end_blocks().end_group()
      .word(0x1105).count(1).group().list({ScriptPayload(0x1109)}).item(ScriptPayload(0x1122))
      .end_group();
  // The script resource reuses the group notation of the description's lists. One of its three
  // lists has a count of 0, which lets a reader meet a list without groups between two that have
  // some.
  DescriptionBuilder script;
  script.word(kScriptResourceWord)
      .sized(FieldBytes(kScriptHeaderSize).set(6, 1, 9).set(8, 1, 4).bytes())
      .word(0x1138).count(1).group().item(ScriptPayload(0x1110)).end_group()
      .word(0x1136).count(0)
      .word(0x1137).count(1).group().list({ScriptPayload(0x1107).text(41, "use")}).end_group();
  // The plain seed gets an empty script, so its input stops right after the description.
  return {{"plain", object_resources(plain, {})}, {"rich", object_resources(rich, script)}};
}

// The four coordinates of the points asked about, then the area resource.
Bytes walk_area_input(std::vector<std::uint16_t> points, const std::vector<AreaPlan>& areas) {
  // Four values of two bytes put the area resource at byte 8. The function writes as many points
  // as it is given, so a caller must pass exactly four numbers.
  Bytes input;
  for (const std::uint16_t point : points) put_u16(input, point);
  append(input, area_resource(areas));
  return input;
}

Seeds walk_area_seeds() {
  // Areas 1 and 2 do not touch; area 3 lies between them at x 100 to 200, and the links run 1 to 3
  // and 3 to 2. A walk from (50, 50) to (250, 50) therefore has to cross area 3.
  const std::vector<AreaPlan> row = {{1, rectangle(0, 0, 100, 100), {{3, 1}}},
                                     {3, rectangle(100, 0, 200, 100), {{1, 3}, {2, 1}}},
                                     {2, rectangle(200, 0, 300, 100), {{3, 3}}}};
  // Area 1 is an irregular outline of five points, and one of its links names area 9, which is not
  // in the list. The second point asked about, (600, 20), lies outside all three shapes, the
  // widest of which ends at x = 500.
  std::vector<AreaPlan> mixed = {
      {1, {{100, 0, 80}, {300, 0, 120}, {300, 100, 160}, {300, 200, 200}, {100, 300, 300}},
       {{2, 2}, {9, 0}}},
      {2, rectangle(300, 0, 500, 300, 400), {{1, 3}}, 0},
      {4, rectangle(0, 0, 10, 10)}};
  mixed[2].outline = false;
  return {{"row_of_three", walk_area_input({50, 50, 250, 50}, row)},
          {"disabled_and_without_outline", walk_area_input({150, 150, 600, 20}, mixed)}};
}

// A u16 count, the chunk, then the index.
Bytes entry_library_input(const Bytes& chunk, const Bytes& index) {
  // With an empty chunk the input still begins with two zero bytes, and the index follows at once.
  Bytes input;
  put_u16(input, chunk.size());
  append(input, chunk);
  append(input, index);
  return input;
}

Seeds entry_library_seeds() {
  // Three records, one of them plain, one with a picture and one with a place. The two carriage
  // returns in a row make an empty line within the text of the second.
  const Bytes index = library_index({
      library_record("Library", "The library", "Welcome to the library.", {1, 2}),
      with_picture(library_record("Harbour", "The harbour", "Ships come in.\r\rAt dawn."),
                   LibraryPicturePlan{4, 3, 9}),
      with_place(library_record("Market", "The market", "Stalls and more stalls."), "Market"),
  });
  return {{"chunk_and_index", entry_library_input(library_saved_block({2, 9}, {{1001, 0}}), index)},
          {"index_alone", entry_library_input({}, index)}};
}

// A flag byte (bit 0: terminated), then the place text.
Bytes library_place_text_input(bool terminated, const std::string& text) {
  // The flag travels beside the text because a NUL in the text itself could not say whether the
  // target should add one. The text takes all bytes from offset 1 on.
  Bytes input{static_cast<std::uint8_t>(terminated ? 1 : 0)};
  append(input, text);
  return input;
}

Seeds library_place_text_seeds() {
  // Five numbers, one more than that, and a single number with a space behind it after which
  // nothing comes. The unterminated text starts with 70000, which does not fit in 16 bits.
  return {{"five_numbers", library_place_text_input(true, "12 -3 7 400 5")},
          {"six_numbers", library_place_text_input(true, "1 2 3 4 5 6")},
          {"one_number_and_a_space", library_place_text_input(true, "4 ")},
          {"unterminated", library_place_text_input(false, "70000 2")}};
}

Seeds message_log_chunk_seeds() {
  Bytes body(48);
  // Counts up in threes from 0 to 141, so the 48 bytes are all different and a shifted or
  // shortened copy would show.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 3);
  // The entries go from full to bare: one with a body and trailing bytes, one with texts alone,
  // and one with an empty second text and its flag off.
  const Bytes three_entries =
      message_log_chunk({{"Arrival", "At the gate", true, body, {1, 2, 3, 0x45, 6}},
                         {"Message", "Well met [read]", true, {}, {}},
                         {"Alone", "", false, {}, {}}});
  return {{"three_entries", three_entries}, {"empty", message_log_chunk({})}};
}

Seeds space_state_chunk_seeds() {
  // Only the section flag differs between the two seeds. The rest of the sample plan stays in
  // place, so the pair shows a reader the same chunk with and without its section.
  SpaceStatePlan without_systems = sample_space_state();
  without_systems.has_section = false;
  return {{"player_systems", space_state_chunk(sample_space_state())},
          {"no_systems", space_state_chunk(without_systems)}};
}

Seeds area_flag_chunk_seeds() {
  // The first record has the numbers 7 and 2 and three flags, the same shape that
  // saved_game_load_fuzz gives the area flag record of its running game.
  return {{"two_records", area_flag_chunk({{7, 2, {1, 0, 1}}, {9, 4, {0}}})},
          {"empty", area_flag_chunk({})}};
}

// saved_game_file and several other builders return strings, while seeds are bytes. NULs inside
// the string are kept, because the copy goes by the string's length. text_of goes the other way.
Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Saved games of nine chunks: one with data in most, one with every chunk
// empty, and one whose fourth chunk fails (a first byte of 0xFF).
Seeds saved_game_seeds() {
  // The literal is split in two because a hex escape takes as many hex digits as follow it:
  // written in one piece, the f of flags would be read as part of the number.
  const std::string failing = "\xFF" "flags";
  return {{"nine_chunks", text_bytes(saved_game_file({"scene", "", "globals:0123456789", "\x01\x02",
                                                      "space", "world", "movies", "library",
                                                      "log"}))},
          {"empty_chunks", text_bytes(saved_game_file(std::vector<std::string>(9)))},
          {"failing_chunk", text_bytes(saved_game_file({"a", "b", "c", failing, "e", "f", "g",
                                                        "h", "i"}))}};
}

// The settings file that setup installs, and one with comments, blanks, a
// number in a switch and long directories.
Seeds settings_file_seeds() {
  const std::string installed(default_settings_text());
  // 150 characters make the Path value far longer than a usual directory, and the CD value beside
  // it is just a drive letter.
  const std::string long_directory(150, 'x');
  return {{"installed", text_bytes(installed)},
          {"varied", text_bytes("; comment\n  ; indented\nAudio=wave\nVideo= HI16\nSound=off\n"
                                "Music=7\nPort=0x330\nPath=" + long_directory + "\nCD=E:\n"
                                "UniVESA=ON\nUnknown=1\n")}};
}

// A whole keys file, one cut short after its settings, and one whose last
// magic is wrong.
Seeds space_keys_file_seeds() {
  const std::vector<std::uint32_t> complete = complete_file_words();
  // Zeroing the last word of a copy leaves everything before it intact, so the mismatch comes only
  // at the very end of the file. The short seed keeps the first five words.
  std::vector<std::uint32_t> wrong_last = complete;
  wrong_last.back() = 0;
  return {{"complete", text_bytes(file_words(complete))},
          {"cut_short", text_bytes(file_words({complete.begin(), complete.begin() + 5}))},
          {"wrong_last_magic", text_bytes(file_words(wrong_last))}};
}

// The files that the monitor's show-file tests read.
Seeds monitor_show_file_seeds() {
  Seeds seeds;
  for (const ShownFile& shown : shown_files()) seeds.emplace_back(shown.name, text_bytes(shown.content));
  return seeds;
}

// Uninstall records of the root folder: one as setup writes it with a
// manifest (a line that climbs among them), one without a manifest.
Seeds uninstall_record_seeds() {
  const std::string values = uninstall_entry_text("/", 600'000'000);
  // The leading newline puts an empty line between the values and the manifest's group header.
  const std::string manifest = std::string("\n[") + kManifestGroup + "]\n" +
                               key_file_line(kCreatedFolderKey, "data") +
                               key_file_line(kWrittenFileKey, "data/game.dat") +
                               key_file_line(kWrittenFileKey, "../outside") +
                               key_file_line(kCreatedFolderKey, "saves\\old");
  return {{"with_manifest", text_bytes(values + manifest)}, {"without_manifest", text_bytes(values)}};
}

// Emblems: plain and packed, with opaque and transparent colours.
Seeds game_icon_seeds() {
  // Three colours of three bytes each, so the pixel values used below stay within 0 to 2.
  const Bytes palette = {0, 0, 0, 255, 0, 0, 255, 255, 255};
  Bytes plain(6 * 5, 0);
  // Starts in the second row and marks every third pixel, alternating between the two other
  // colours: pixel 7 gets 1 + 7 % 2 = 2, pixel 10 gets 1, pixel 13 gets 2. The rest keep colour 0.
  for (std::size_t i = 7; i < plain.size(); i += 3) plain[i] = static_cast<std::uint8_t>(1 + i % 2);
  const Bytes packed = {2, 0, 1, 2, 0xFE, 1, 0x80, 0xFD, 0, 1, 2, 1};
  // Rows are padded to an even number of bytes. The picture 5 pixels wide therefore needs 6 bytes
  // a row, and its 3 rows make the 18 bytes passed here; 15 would fall short.
  return {{"plain", pbm(6, 5, palette, plain, false)},
          {"packed", pbm(3, 3, palette, packed, true)},
          {"odd_width", pbm(5, 3, palette, Bytes(18, 2), false)}};
}

// Driver files: images of both kinds for the loaders' and detection's ids,
// one passed over, one larger than the detection block.
Seeds sos_driver_file_seeds() {
  // The 5000-byte image stands alone in its file, so its size is the one thing that seed tries. A
  // file without entries is a header and nothing to choose from.
  return {{"both_kinds", driver_file(2, {{0x1000, 0x40, image_bytes(16, 1)},
                                         {0xE000, 0x80, image_bytes(32, 2)},
                                         {0xE001, 0x80, image_bytes(8, 3)}})},
          {"large_image", driver_file(0, {{0xE000, 0x80, image_bytes(5000, 4)}})},
          {"no_entries", driver_file(0, {})}};
}

Seeds dialogue_script_seeds() {
  return {{"rich", rich_dialogue_script().bytes()},
          {"one_line", DialogueScriptBuilder().line(2, DialogueLinePlan(3).text("Yes.").state(1)).end().bytes()}};
}

// The first part's length (u16), the first part, then the rest: the dialogue
// chunk and the six-globals chunk, or the initial-events resource and the
// saved event sections.
Bytes sized_then(const Bytes& first, const Bytes& rest) {
  // Calls can be nested: sized_then(a, sized_then(b, c)) gives the length of a, a, the length of
  // b, b and then c, which ends with the input. With an empty rest it frames a single part, as
  // location_data_input does.
  Bytes input;
  put_u16(input, first.size());
  append(input, first);
  append(input, rest);
  return input;
}

Seeds event_sections_seeds() {
  Bytes resource;
  // Four headers with kinds 0 to 3 and a second value one above the kind, so the four cannot be
  // taken for one another.
  for (std::uint32_t kind = 0; kind < 4; ++kind) append(resource, event_header(kind, kind + 1).bytes());
  Bytes created = created_event(event_header(1, 20, 1).set(20, 4, 9).set(28, 4, 0x1234), Bytes(5, 7));
  // The world's body: its name pointer from the run that saved, its routine.
  Bytes body = FieldBytes(48).set(0, 4, 0x12345678).set(44, 4, 0x456789).bytes();
  // The name sits directly behind the 48 fixed bytes with its own NUL, so the body comes to 48 +
  // 13 + 1 = 62 bytes. A reader cannot assume a fixed size for this kind of event.
  append(body, std::string_view("Drifting hulk"));
  body.push_back(0);
  append(created, created_event(event_header(2, 0x60FFFF).set(28, 4, 0x5F0100).set(32, 4, -1)
                                    .set(36, 1, 1),
                                body));
  return {{"changed_and_created", sized_then(resource, event_sections({{2, 0}, {9, 1}}, created))},
          {"empty", sized_then(resource, event_sections({}, {}))}};
}

// The chunk's size, then the record pool's section (a short save and a
// scene's kind-8 record) and the two pending-action sections (arrivals with
// and without an object, one deferred action).
Seeds pool_pending_sections_seeds() {
  // Takes a wide signed value so that tags and -1 can stand in the same list; the cast turns -1
  // into FF FF FF FF.
  const auto word = [](Bytes& out, std::int64_t value) {
    put_le(out, static_cast<std::uint32_t>(value), 4);
  };
  Bytes sections;
  // The pool section is its tag, one word, and then records each led by a kind word until a kind
  // of -1. The 1 that closes this list is already the kind of the first record, not a count.
  for (const std::int64_t value : {0x01010101, 4000, 1}) word(sections, value);
  // The 52 bytes belong to kind 1, and the record repeats that kind at offset 4. The kind-8 record
  // after it is 28 bytes long. Sizes follow from the kind, so a wrong kind word shifts everything
  // behind it.
  append(sections, FieldBytes(52).set(0, 4, 3).set(4, 4, 1).set(16, 4, 0x20).set(28, 4, 100).bytes());
  word(sections, 8);
  append(sections, FieldBytes(28).set(0, 4, 5).set(4, 4, 8).set(16, 4, 3).set(20, 4, 4).bytes());
  word(sections, -1);
  // The pending sections work differently from the pool: a tag, then a count, then that many
  // records of 24 bytes, with no end mark. The count here must match the two records appended
  // next.
  for (const std::int64_t value : {0x40404040, 2}) word(sections, value);
  append(sections, FieldBytes(24).set(0, 1, 1).set(4, 4, 3).set(8, 4, -1).set(12, 4, 16).bytes());
  append(sections, FieldBytes(24).set(0, 1, 2).set(4, 4, -1).set(12, 4, 4).set(16, 4, 10).bytes());
  for (const std::int64_t value : {0x04040404, 1}) word(sections, value);
  append(sections, FieldBytes(24).set(0, 1, 6).set(4, 4, 7).set(8, 4, 0x7002).bytes());
  Bytes whole;
  // The pool section takes 100 bytes, the arrivals 56 and the deferred action 32, which makes a
  // length of 188. It can be written only now that all three are in place.
  put_u16(whole, sections.size());
  append(whole, sections);
  Bytes empty;
  // Seven words of four bytes. They are the same three sections without records: the pool keeps
  // its end mark, and the other two have a count of 0.
  put_u16(empty, 28);
  for (const std::int64_t value : {0x01010101, 0, -1, 0x40404040, 0, 0x04040404, 0}) word(empty, value);
  return {{"pool_and_pending", whole}, {"empty", empty}};
}

// The object world's chunk with an acting object, objects in lists 2, 1 and
// 12, listed ids, a kind-1 pool record, pending actions and recorded texts.
Bytes rich_scene_chunk() {
  // Starts from the builder's defaults, which by themselves form the empty scene, and replaces one
  // part after another. bytes() then puts the parts together.
  SceneStateChunk scene;
  scene.header[1] = 1;
  // The pool section in the same form as in pool_pending_sections_seeds: tag, one word, kind 1,
  // its 52-byte record and the closing word of ones.
  scene.pool = [] {
    Bytes pool;
    for (const std::uint32_t word : {0x01010101u, 4000u, 1u}) put_le(pool, word, 4);
    append(pool, FieldBytes(52).set(0, 4, 2).set(4, 4, 1).set(16, 4, 0x20).bytes());
    put_le(pool, 0xFFFFFFFF, 4);
    return pool;
  }();
  // Both pending sections have to be there, in this order, each with a count that agrees with the
  // single record behind it.
  scene.pending = [] {
    Bytes pending;
    for (const std::uint32_t word : {0x40404040u, 1u}) put_le(pending, word, 4);
    append(pending, FieldBytes(24).set(0, 1, 1).set(4, 4, 3).set(16, 4, 10).bytes());
    for (const std::uint32_t word : {0x04040404u, 1u}) put_le(pending, word, 4);
    append(pending, FieldBytes(24).set(0, 1, 2).set(4, 4, -1).bytes());
    return pending;
  }();
  // Three groups, one for each list: records 1 and 2, then 3, then 4. Record 3 is widened to 228
  // bytes and gets two more fields, so the groups do not share one record size.
  scene.object_states = {{{object_state_record(1), object_state_record(2)},
                          {FieldBytes(object_state_record(3), 228).set(24, 2, 1).set(26, 2, 4).bytes()},
                          {object_state_record(4)}}};
  // The ids 5 to 9 carry on after the 1 to 4 of the object records, so no number appears in both
  // places.
  scene.scene_lists = {{0, 5}, {3, 6}, {6, 7}, {13, 8}, {16, 9}};
  scene.trailer = FieldBytes(SceneStateChunk::empty_trailer(), 42).set(18, 4, 3).bytes();
  // The empty second text checks that a recorded text of length zero is still counted and read as
  // a text.
  scene.texts = {"first", ""};
  return scene.bytes();
}

// The object world's chunk: an empty scene, and a rich one.
Seeds scene_state_chunk_seeds() {
  return {{"scene", rich_scene_chunk()}, {"empty_scene", SceneStateChunk().bytes()}};
}

// The dialogue tables' chunk of one pooled script of one node with two state
// bytes and one history block.
Bytes running_dialogue_chunk() {
  // One leading byte, then three pairs of words for the script table, the node pool and the state
  // pool: 1 and 1, 1 and 1, 2 and 2. These are the capacities and counts that start_running_game
  // sets up, and the entries that follow must agree with them.
  Bytes dialogue = {0};
  for (const std::uint32_t word : {1u, 1u, 1u, 1u, 2u, 2u}) put_le(dialogue, word, 4);
  append(dialogue, FieldBytes(12).set(0, 1, 7).set(1, 1, 1).set(2, 2, 1).bytes());
  // The node's first field is 2, the number of state bytes appended right behind it.
  append(dialogue, FieldBytes(12).set(0, 2, 2).bytes());
  append(dialogue, Bytes{1, 4});
  // The history starts with the number of blocks. Each block has its size in front, and the
  // block's own first word holds that size again, so the 8 stands twice and both must change
  // together.
  put_le(dialogue, 1, 4);
  put_le(dialogue, 8, 4);
  append(dialogue, FieldBytes(8).set(0, 4, 8).set(4, 4, 0x01020307).bytes());
  // A tail of 42 bytes closes the chunk and brings it to 109. Its length does not depend on the
  // counts, so it is present in the empty chunk as well.
  append(dialogue, Bytes(42, 'V'));
  return dialogue;
}

// The six globals' chunk, every tag in order.
Bytes six_globals_chunk() {
  Bytes globals;
  // Values differ in width from tag to tag and carry no length of their own, so a reader has to
  // know the width from the tag. The widths add up to 49 bytes, and with six tags and the end word
  // the chunk is 77 bytes long.
  const std::uint32_t value_bytes[] = {4, 4, 32, 4, 1, 4};
  for (std::uint32_t tag = 0; tag < 6; ++tag) {
    put_le(globals, tag, 4);
    // Filled with the tag plus one, so that no value is zero and each can be told from its
    // neighbours: tag 2 gets 32 bytes of 3.
    append(globals, Bytes(value_bytes[tag], static_cast<std::uint8_t>(tag + 1)));
  }
  put_le(globals, 0xFFFFFFFF, 4);
  return globals;
}

Seeds dialogue_chunks_seeds() {
  // The empty dialogue chunk is 71 zero bytes: the leading byte, six count words, a history count
  // of 0 and the 42-byte tail, 1 + 24 + 4 + 42. With any other length the reader would not finish
  // exactly at the chunk's end.
  return {{"running_state", sized_then(running_dialogue_chunk(), six_globals_chunk())},
          {"empty", sized_then(Bytes(71, 0), six_globals_chunk())}};
}

// The inverse of text_bytes, needed because saved_game_file takes its chunks as strings. NULs
// survive here too, since the range gives the length.
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Whole saved games, every chunk as its reader takes it: a rich game, and an
// empty one (no dialogue, no flags, no systems section, no log entries);
// the world and the four movies' flags as the target's running game has them.
Seeds saved_game_load_seeds() {
  // The same image that start_running_game copies in as its world, used in both games. If the
  // plan's defaults change, the seeds and the running game change together.
  const std::string world = text_of(WorldDatabasePlan().image());
  SpaceStatePlan no_systems = sample_space_state();
  no_systems.has_section = false;
  // The position in the list decides which reader gets a chunk: object world, dialogue, globals,
  // area flags, space module, world, movies, library, message log. The movie flags are built with
  // an explicit length of 4, since a plain literal would stop at its first NUL.
  const std::vector<std::string> rich = {
      text_of(rich_scene_chunk()),
      text_of(running_dialogue_chunk()),
      text_of(six_globals_chunk()),
      text_of(area_flag_chunk({{7, 2, {1, 0, 1}}, {9, 4, {0}}})),
      text_of(space_state_chunk(sample_space_state())),
      world,
      std::string("\1\0\1\0", 4),
      text_of(library_saved_block({3, 40}, {{30011, 0}})),
      text_of(message_log_chunk({{"first", "second", true, {}, {}}}))};
  // The same nine places with as little in them as a reader still accepts. Most chunks are not
  // zero bytes long even so: the dialogue needs its 71 bytes, the movies one byte for each of the
  // 4 entries, and the log a single zero.
  const std::vector<std::string> empty = {text_of(SceneStateChunk().bytes()),
                                          std::string(71, '\0'),
                                          std::string(4, '\xFF'),  // the end tag alone
                                          text_of(area_flag_chunk({})),
                                          text_of(space_state_chunk(no_systems)),
                                          world,
                                          std::string(4, '\0'),
                                          text_of(library_saved_block({})),
                                          std::string(1, '\0')};
  return {{"rich_game", text_bytes(saved_game_file(rich))},
          {"empty_game", text_bytes(saved_game_file(empty))}};
}

Seeds number_table_seeds() {
  // 196626 is 0x30012, the object id that the description seeds use. The end mark 0x1A has a
  // number behind it, so reading on past the mark would show. The last list ends without a line
  // break.
  return {{"ids", bytes_of("# objects listed\n196626\n7\n\n#\n  300\n")},
          {"end_mark", bytes_of("1\n2\n\x1A\n3\n")},
          {"last_line", bytes_of("5\r\n6")}};
}

// The text block and the text-box file, each behind its length, then a
// conversation command.
Seeds conversation_data_seeds() {
  // One seed for each sample command, with the text block and the text-box file the same in all of
  // them. The command comes last and has no length, because it runs to the end of the input.
  Seeds seeds;
  const std::vector<std::string> commands = sample_conversation_commands();
  for (std::size_t i = 0; i < commands.size(); ++i)
    seeds.push_back({"command_" + std::to_string(i),
                     sized_then(bytes_of(sample_text_block()),
                                sized_then(bytes_of(sample_text_box_file()), bytes_of(commands[i])))});
  return seeds;
}

// The location's choice, then its spot table, text block, scene info and
// scene index, then the object lists of scenes 0, 1, 2 ..., each behind
// its length.
Bytes location_data_input(std::uint8_t location, const LocationPlan& plan) {
  // The resources come back under their file names, such as L3.SPT for location 3, and at() throws
  // if one is not there, so a plan that lost a resource stops the run instead of giving an
  // incomplete seed.
  const std::map<std::string, Bytes> resources = location_resources(location, plan);
  // Frames one part and leaves nothing behind it, so the parts can be appended one after another.
  const auto sized = [](Bytes& out, const Bytes& bytes) { append(out, sized_then(bytes, {})); };
  Bytes input{location};
  const std::string number = std::to_string(location);
  for (const char* suffix : {".SPT", ".TXT", ".INF", ".IDX"})
    sized(input, resources.at("L" + number + suffix));
  // With no object lists in the plan this stays -1, and the loop below writes nothing.
  std::int32_t last_scene = -1;
  for (const auto& [scene, ids] : plan.objects) last_scene = std::max(last_scene, scene);
  for (std::int32_t scene = 0; scene <= last_scene; ++scene) {
    // A scene that the plan leaves out gets a bare length of 0, which keeps the later lists at
    // their right numbers. In the rich plan that is scene 1; scene 3 is different, as it has a
    // list, though one without objects.
    const auto list = plan.objects.find(scene);
    sized(input, list == plan.objects.end() ? Bytes{} : scene_object_list(list->second));
  }
  return input;
}

Seeds location_data_seeds() {
  LocationPlan rich;
  rich.views = {{4, 2}, {5, 1}};
  rich.texts = "texts of the location";
  rich.info.resize(4);
  rich.info[2].action_object = 0x30020;
  rich.info[2].x = 120;
  rich.info[2].y = -1;
  // Four index entries for four scene infos, one of them -1. The objects of scene 0 also have a -1
  // between two real ids, so a reader that stops there would miss the second.
  rich.index = {2, -1, 0, 3};
  rich.objects[0] = {0x30020, -1, 0x30021};
  rich.objects[2] = {-1};
  rich.objects[3] = {};
  // The smallest plan: one info, one index entry and one object. Location 10 also makes the
  // resource names one character longer, as in L10.TXT.
  LocationPlan bare;
  bare.info.resize(1);
  bare.index = {0};
  bare.objects[0] = {0x10};
  return {{"rich_location", location_data_input(3, rich)},
          {"location_without_spots", location_data_input(10, bare)}};
}

// The current location, then records as a saved game holds them: each its
// kind word and its bytes.
Seeds pool_records_seeds() {
  // The kind appears twice, in the word before the record and at offset 4 within it. header writes
  // the second one, so both arguments must be given the same kind.
  const auto entry = [](Bytes& out, std::int32_t kind, const FieldBytes& record) {
    append(out, FieldBytes(4).set(0, 4, kind).bytes());
    append(out, record.bytes());
  };
  const auto header = [](std::size_t bytes, std::int32_t owner, std::int32_t kind) {
    return FieldBytes(bytes).set(0, 4, owner).set(4, 4, kind);
  };
  Bytes saves;
  // This 3 is the current location and only by chance equals the number of records. There is no
  // count in the input.
  put_u16(saves, 3);
  entry(saves, 1, header(52, 0x10001, 1).set(16, 4, 0x20).set(28, 4, 100).set(32, 4, 200));
  entry(saves, 2, header(228, 0x10002, 2).set(60, 1, 4).text(78, "brass lamp").set(224, 4, 300));
  entry(saves, 4, header(36, 0x10002, 4).set(16, 2, 5).set(19, 1, 9).set(28, 4, 7).set(32, 4, 9));
  // Two records of kind 8 share the values at 16 and 20 but differ in owner and in the value at
  // 24. A record of kind 16 has the same pair of values, which lets a lookup by place meet several
  // candidates.
  Bytes scenes;
  put_u16(scenes, 3);
  entry(scenes, 8, header(28, 0x10001, 8).set(16, 4, 3).set(20, 4, 4).set(24, 4, 2));
  entry(scenes, 8, header(28, 5, 8).set(16, 4, 3).set(20, 4, 4).set(24, 4, -1));
  entry(scenes, 16, header(56, 4, 16).set(16, 4, 3).set(20, 4, 4).set(24, 4, -1).set(48, 2, 7));
  // A kind word of -1 closes this list, while the first seed simply stops after its last record.
  // The two ways to end are both covered.
  append(scenes, FieldBytes(4, 0xFF).bytes());
  return {{"saves", saves}, {"scenes", scenes}};
}

// The routine, eight parameters and the clip rectangle.
Bytes drawing_parameters(std::size_t routine, const std::vector<int>& parameters) {
  Bytes out;
  put_u16(out, routine);
  // Exactly eight parameters are written: missing ones become 0, and any beyond the eighth are
  // dropped. Together with the routine and the clip rectangle that is 2 + 16 + 8 = 26 bytes. A
  // negative value keeps its two's complement, so -3 is stored as FD FF.
  for (std::size_t i = 0; i < 8; ++i)
    put_u16(out, static_cast<std::uint16_t>(i < parameters.size() ? parameters[i] : 0));
  // The whole 640 x 480 screen, given by its last column and row and not by its size. Seeds that
  // go past the edge therefore meet the frame's border, not a smaller window.
  for (const int edge : {0, 0, 639, 479}) put_u16(out, static_cast<std::uint16_t>(edge));
  return out;
}

// The routine, eight parameters and the clip rectangle, then a 6 x 5 picture.
Bytes drawing_input(std::size_t routine, const std::vector<int>& parameters) {
  Bytes out = drawing_parameters(routine, parameters);
  put_u16(out, 6);
  put_u16(out, 5);
  // Pixels 3, 10, 17 and 24 get 0x0D, and the others count up from 0x40 to 0x5D. The single odd
  // value scattered over the rows stands out from its neighbours wherever it is treated
  // differently.
  for (std::size_t pixel = 0; pixel < 30; ++pixel)
    out.push_back(static_cast<std::uint8_t>(pixel % 7 == 3 ? 0x0D : 0x40 + pixel));
  return out;
}

// A compressed picture of the tests' encoder, 24 x 10, as the decoder
// `routine` takes it; a picture of kind 4 holds its pixels raw.
Bytes packed_drawing_input(std::size_t routine, std::uint16_t kind, int x, int y) {
  constexpr int kWidth = 24;
  constexpr int kHeight = 10;
  // The value 0x40 goes to the image, to the encoder and into the picture's header. These have to
  // agree, or the decoder would expand the data with another value than it was encoded with.
  const Bytes image = packed_test::random_image(7, kWidth, kHeight, 0x40);
  const Bytes data = kind == 1   ? packed_test::encode_prefix_coded(image, kWidth, 0x40)
                     : kind == 2 ? packed_test::encode_two_bit(image, 0x40)
                                 : image;
  // Position and size fill the first four parameters, and the other four become 0.
  Bytes out = drawing_parameters(routine, {x, y, kWidth, kHeight});
  append(out, packed_test::packed_picture(kind, 0x40, data));
  return out;
}

Seeds drawing_seeds() {
  // The first number chooses the routine, and the values are picked around the frame's edges. A
  // picture of 5 rows at row 477 reaches row 481, below the last row 479. The packed picture at
  // (620, 470) ends at column 643, outside, but at row 479, just inside, and the two-bit one
  // starts 5 columns left of the frame.
  return {{"picture", drawing_input(0, {100, 50})},
          {"picture_below_the_frame", drawing_input(0, {100, 477})},
          {"clipped", drawing_input(1, {2, 3})},
          {"scaled", drawing_input(2, {300, 200, 512, -3, -2})},
          {"grab", drawing_input(3, {630, 470, 20, 20, 1})},
          {"planar_grab", drawing_input(4, {10, 20, 13, 7})},
          {"planar_picture", drawing_input(5, {635, 10})},
          {"pixel", drawing_input(6, {639, 0, 479, 0})},
          {"column", drawing_input(7, {5, 0, 470, 0, 600, 0})},
          {"span", drawing_input(8, {7, 0, 600, 0, 700, 0})},
          {"line", drawing_input(9, {0, 0, 639, 479, 0, 0, 0, 0})},
          {"dashed_line", drawing_input(10, {10, 400, 630, 20, 0, 0, 0, 0x0102})},
          {"plus", drawing_input(11, {1, 1})},
          {"scaled_columns", drawing_input(12, {600, 470, 64, 20, 0, 0, 8, 6})},
          {"packed_picture", packed_drawing_input(13, 1, 0, 0)},
          {"two_bit_picture", packed_drawing_input(14, 2, 0, 0)},
          {"keyed_picture", packed_drawing_input(15, 4, 0, 0)},
          {"packed_picture_drawn", packed_drawing_input(16, 1, 620, 470)},
          {"two_bit_picture_drawn", packed_drawing_input(17, 2, -5, 10)}};
}

// A one-channel and a two-channel stream of a test signal, with the records
// that the sound layer starts them from.
Seeds adpcm_seeds() {
  const Bytes data = adpcm_test::encode_signal(adpcm_test::test_signal(2, 96));
  const auto input = [](std::size_t decoder, std::size_t n, std::uint8_t width,
                        const Bytes& stream) {
    Bytes out;
    put_u16(out, decoder);
    put_u16(out, n);
    // Two records of 16 bytes are written for a one-channel stream too, so the stream starts at
    // byte 36 whichever decoder is chosen. The sample width goes into byte 12, and both records
    // get the same.
    for (int record = 0; record < 2; ++record) {
      Bytes state(16);
      state[8] = 7;
      state[12] = width;
      append(out, state);
    }
    append(out, stream);
    return out;
  };
  // A two-channel stream of an odd number of bytes, as an encoder leaves
  // it when channel 1 has no byte for the last pair.
  Bytes odd_stereo = adpcm_test::stereo_stream(adpcm_test::test_signal(4, 3308));
  odd_stereo.resize(3307);
  // The second argument is four times the stream's length or a little less: short by 2, 4 and 7.
  // The decoder thus also has to stop inside the data, and in one case at an odd count. For the
  // odd stream 4 * 3307 = 13228 still fits the u16.
  return {{"mono_16", input(0, 4 * data.size(), 16, data)},
          {"mono_8", input(0, 4 * data.size() - 2, 8, data)},
          {"stereo_16", input(1, 4 * data.size() - 4, 16, data)},
          {"stereo_8", input(1, 4 * data.size() - 7, 8, data)},
          {"stereo_odd_end", input(1, 4 * odd_stereo.size(), 16, odd_stereo)}};
}

// The pointer set's size and bytes, then the busy set's bytes.
Seeds cursor_sets_seeds() {
  const Bytes pointers = cursor_resource(pointer_set_bitmaps(), kPointerBitmapStep);
  const Bytes busy = cursor_resource(busy_set_bitmaps(), kBusyBitmapStep);
  Bytes sets;
  put_u16(sets, pointers.size());
  append(sets, pointers);
  append(sets, busy);
  // Replaces just the first busy bitmap with one of 8 x 8. The pointers stay the same, so the
  // second seed differs from the first in that image alone.
  std::vector<CursorBitmap> small = busy_set_bitmaps();
  small[0] = patterned_bitmap(8, 8, 1);
  Bytes small_first;
  put_u16(small_first, pointers.size());
  append(small_first, pointers);
  append(small_first, cursor_resource(small, kBusyBitmapStep));
  return {{"sets", sets}, {"small_busy_image", small_first}};
}

// The font's size and bytes, pen x and y, wrap width and font choice, then
// the numbered texts.
Bytes text_resources_input(const Bytes& font, std::int16_t x, std::int16_t y, std::uint16_t width,
                           std::uint16_t font_choice, std::string_view texts) {
  Bytes input;
  put_u16(input, font.size());
  append(input, font);
  // The pen position is signed, and the casts keep its bits: x = -3 is written as FD FF. The order
  // is x, y, wrap width, font choice.
  for (const std::uint16_t value :
       {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), width, font_choice})
    put_u16(input, value);
  input.insert(input.end(), texts.begin(), texts.end());
  return input;
}

Seeds text_resources_seeds() {
  // The one-bit font has two glyphs from A on, and the eight-bit font has 0x40 glyphs from the
  // space on, which ends at 0x5F. The lower-case letters of the texts are thus outside both fonts
  // and must be handled as missing characters.
  const Bytes one_bit = one_bit_font({.first_code = 'A', .height = 2, .row_length = 2},
                                     {{3, {"XX", "XX"}}, {10, {"X........X", ".XXXXXXXX."}}});
  const Bytes eight_bit =
      eight_bit_font({.first_code = 0x20, .height = 2, .row_length = 2, .cell_width = 3},
                     std::vector<EightBitGlyph>(0x40, EightBitGlyph{2, Bytes(12, 7)}));
  // The number 10 occurs twice with different texts, an empty line separates two entries, and the
  // last line has no line break. The second entry has several words, so the narrow wrap widths
  // below break it.
  const std::string_view texts = "# captions\n10 Ten\n\n20 Twenty words to wrap\n10 Again\n30 Last";
  return {{"one_bit", text_resources_input(one_bit, 20, 30, 40, 0x4000, texts)},
          {"eight_bit_at_the_edge", text_resources_input(eight_bit, 630, 476, 25, 0x8000, texts)},
          {"fixed_width",
           text_resources_input(fixed_width_font(6), -3, -1, 45, 0, "1 a b c\r\n2 x")}};
}

// The name list's size and bytes, then a sprite file.
Seeds sprite_files_seeds() {
  const Bytes names = sprite_name_list({"MAN walks", "WOMAN", "DOG"});
  const Bytes script = {'F', 'R', 'M', 'E', 1, 0, 0, 0, 'E', 'N', 'D', ' '};
  Seeds seeds;
  // The same name list goes in front of both files. The first has a table of sequences before its
  // data; the second passes nullopt and so holds a bare script.
  for (const auto& [name, file] :
       {std::pair<const char*, Bytes>{"with_sequences",
                                      sprite_file(packed_sequence_offsets(3, 12, 1), Bytes(48, 0))},
        {"without_sequences", sprite_file(std::nullopt, script)}}) {
    Bytes input;
    put_u16(input, names.size());
    append(input, names);
    append(input, file);
    seeds.emplace_back(name, input);
  }
  return seeds;
}

// Sprite scripts: frames with waits, marked and composite frames, a
// sequence table with jumps, sounds and bits.
Seeds sprite_script_seeds() {
  const ScriptBytes frame = {4, 0, 3, 0, 0, 0, 0, 0};
  // The same frame bytes are used under three different sizes, 4 x 3, 6 x 5 and 2 x 2, so the size
  // in the command and that in the frame data agree in the first case only.
  SpriteScriptBuilder frames;
  frames.command("COMP", {4, 3}, frame)
      .command("TIME", {32})
      .command("MARK", {})
      .command("COMP", {6, 5}, frame)
      .command("SCOM", {2, 2}, frame)
      .command("RAND", {160, 320})
      .command("EXAT", {});
  SpriteScriptBuilder sequences;
  // LIST begins with 2 and has two values after it, and the JUMP operands 1 and 0 both stay below
  // that count. The last command jumps back, so the script has no end of its own.
  sequences.command("LIST", {2, 20, 36})
      .command("POSN", {100, 120})
      .command("RPOS", {3, 4})
      .command("JUMP", {1})
      .command("MOVE", {-2, 7})
      .command("SETF", {32})
      .command("UNSE", {3})
      .command("OBJS", {5})
      .command("JUMP", {0});
  SpriteScriptBuilder sounds;
  sounds.command("SNDF", {50, 1}, ScriptBytes{'A', '.', 'R', 'A', 'W', 0, 0, 0})
      .command("STAT", {})
      .command("SNDW", {})
      .command("PLAY", {})
      .command("SILE", {})
      .command("DAGA", {}, ScriptBytes(16, 1))
      .command("PAUS", {});
  return {{"frames", frames.bytes()}, {"sequences", sequences.bytes()}, {"sounds", sounds.bytes()}};
}

// Flags, part limit, binding count, the variables and the bindings with
// their lengths, then the program; each sample program at draw time with two
// bindings and a limit of 4 parts, and at load time without either.
Seeds draw_script_seeds() {
  Bytes variables;
  // Each variable takes eight bytes, a zero word and then its value, so the four make 32. Floats
  // are stored as their bit patterns beside plain integers.
  for (const std::uint32_t value : {5u, 7u, float_operand(1.5f), float_operand(-2.0f)}) {
    put_le(variables, 0, 4);
    put_le(variables, value, 4);
  }
  Bytes bindings;
  // Two bindings of two words: 0 with 2, and 1 with 9. The count of 2 written below must match
  // these 16 bytes.
  for (const std::uint32_t word : {0u, 2u, 1u, 9u}) put_le(bindings, word, 4);
  Seeds seeds;
  for (const auto& [name, program] : sample_script_programs()) {
    // Every sample program becomes two seeds. At load time the flags, the binding count and the
    // length of the bindings are all 0, but the length field itself is still there, so the layout
    // stays the same.
    for (const bool draw_time : {true, false}) {
      Bytes input = {static_cast<std::uint8_t>(draw_time ? 3 : 0)};
      put_u16(input, 4);
      put_u16(input, draw_time ? 2 : 0);
      put_u16(input, variables.size());
      append(input, variables);
      put_u16(input, draw_time ? bindings.size() : 0);
      if (draw_time) append(input, bindings);
      append(input, script_program_bytes(program));
      seeds.emplace_back(name + (draw_time ? "_draw" : "_load"), input);
    }
  }
  return seeds;
}

// Video driver files: one that loads with the listing, one that needs a
// VESA BIOS, one not to be loaded (mode 28), one a byte short of its fields
// and one whose texts fill their room without an end.
// Space sprite files (space_sprite_file_fuzz), each after the clock step of
// its instance's draws: none, one and three frames, frames in a list, 23
// frames, and a walk ended by a chunk of length 0.
Seeds space_sprite_file_seeds() {
  // A well-formed chunk that is not a frame. The seeds put it alone, in front of listed frames and
  // behind the end of a walk, so a reader has to step over it by its length.
  const Bytes other = sprite_chunk(0x41424344, Bytes(4, 0));
  std::vector<Bytes> listed = frame_chunks(2, 3, 2);
  listed.insert(listed.begin(), other);
  // The step is a u16 in front of the file; the seeds include both extremes, 0 and 0xFFFF.
  const auto stepped = [](std::uint16_t step, const Bytes& file) {
    Bytes input;
    put_u16(input, step);
    append(input, file);
    return input;
  };
  return {
      {"no_frames", stepped(1, space_sprite_file({other}))},
      {"one_frame", stepped(1, space_sprite_file(frame_chunks(1, 4, 3)))},
      {"three_frames", stepped(100, space_sprite_file(frame_chunks(3, 2, 2)))},
      {"listed",
       stepped(7, space_sprite_file({frame_chunk(3, 2, keyed_raw_picture(Bytes(6, 1), 0xFF)),
                                     list_chunk(listed)}))},
      {"full", stepped(0xFFFF, space_sprite_file(frame_chunks(23, 1, 1)))},
      {"ended", stepped(0, space_sprite_file({frame_chunks(1, 2, 2)[0],
                                              sprite_chunk(kSpaceSpriteFrameTag,
                                                           {2, 0, 0, 0, 1, 0, 0, 0}, 0),
                                              other}))},
  };
}

// Bundles (bundle_fuzz): two items, an empty bundle and an index that its
// resource cannot hold.
Seeds bundle_seeds() {
  Bytes two_items = {2, 0};
  // The count and two offsets take 2 + 2 * 4 = 10 bytes, so the first item starts right behind the
  // index. The items are 10 bytes each, up to the end at 30. In the short bundle a count of 3
  // would need an index of 14 bytes, but there are 6.
  put_le(two_items, 10, 4);
  put_le(two_items, 20, 4);
  two_items.resize(30, 0x55);
  return {{"two_items", two_items}, {"empty", {0, 0}}, {"short_index", {3, 0, 6, 0, 0, 0}}};
}

// System profiles (system_profile_fuzz): the count and traits of the
// player's systems, then five profiles, whole or too short.
Seeds system_profile_seeds() {
  const auto seed = [](std::uint16_t count, std::uint32_t short_profiles) {
    Bytes input;
    put_u16(input, count);
    for (std::uint16_t i = 0; i < count; ++i) {
      input.push_back(static_cast<std::uint8_t>(i % 9));
      input.push_back(static_cast<std::uint8_t>(i % 2));
    }
    for (std::uint32_t profile = 0; profile < 5; ++profile) {
      // Short profiles hold half as many values as there are systems. In the short seed, with 12
      // systems, the first two profiles have 6 values or 24 bytes, and the other three have 12
      // values or 48 bytes.
      const std::uint32_t values = profile < short_profiles ? count / 2u : count;
      put_u16(input, 4 * values);
      // 10 * profile + i gives each profile its own starting value, so a value taken from the
      // wrong profile can be noticed.
      for (std::uint32_t i = 0; i < values; ++i) put_le(input, 10 * profile + i, 4);
    }
    return input;
  };
  return {{"whole", seed(35, 0)}, {"short", seed(12, 2)}, {"no_systems", seed(0, 0)}};
}

// The world's timed events (world_timed_events_fuzz): a journey's speed,
// the sensors and the destination, then a world with objects of every type
// near the route and one of a type no table holds.
Seeds world_timed_events_seeds() {
  WorldEntryPlan world;
  // One kind for each of the first eight cells, 0x40 in cell 0 up to 0x47 in cell 7. The x
  // positions grow with the kind from 640 to 710, so the objects lie in a row 10 apart.
  for (std::uint8_t kind = 0x40; kind <= 0x47; ++kind)
    world.cells[kind - 0x40].objects.push_back(
        {.kind = kind, .quantity = 100, .name = "Object", .place = 1,
         .position = {kind * 10, 3, 0}});
  const auto journey = [](std::uint16_t speed, std::uint16_t percentage, const Bytes& resource) {
    Bytes input;
    put_u16(input, speed);
    put_u16(input, percentage);
    for (const std::uint16_t axis : {50, 0, 0}) put_u16(input, axis);
    append(input, resource);
    return input;
  };
  // The three journeys vary speed and sensor percentage over the same destination, and the last
  // one goes through a world with nothing in it to meet.
  return {{"sensed", journey(150, 50, world.resource())},
          {"fast", journey(950, 100, world.resource())},
          {"empty", journey(300, 50, WorldEntryPlan{}.resource())}};
}

// Ship part-picture files (part_picture_file_fuzz) naming the two pictures
// served beside them, an empty name and a missing one.
Seeds part_picture_file_seeds() {
  // The lists grow from one name to eight. more_data adds 100 further bytes after a single name,
  // so the file is longer than its names account for.
  return {
      {"two_pictures", part_picture_file({"A.GIF", "B.PCX"})},
      {"gaps", part_picture_file({"", "B.PCX", "MISSING.GIF", "A.GIF"})},
      {"more_data", part_picture_file({"A.GIF"}, 100)},
      {"eight_faces",
       part_picture_file({"A.GIF", "", "B.PCX", "", "A.GIF", "", "B.PCX", "A.GIF"})},
  };
}

// Flags, the handlers' answers and a tactics resource (ai_program_fuzz).
Seeds ai_program_seeds() {
  // The number of answers is written in front of them, as the tactics resource follows directly
  // and runs to the end. Several seeds have no answers at all, which makes that count 0.
  const auto seed = [](std::uint16_t flags, const Bytes& answers, const TacticsBuilder& tactics) {
    Bytes bytes;
    put_le(bytes, flags, 2);
    put_le(bytes, static_cast<std::uint32_t>(answers.size()), 2);
    append(bytes, answers);
    append(bytes, tactics.bytes());
    return bytes;
  };
  TacticsBuilder rules;
  rules.rule(3, {1});
  rules.action(12, {4});
  rules.rule(5, {0});
  // The jump is written before its target exists, with the offset kept so that the target can be
  // filled in once it is known.
  const auto jump = rules.jump(0, kAiJumpOnce);
  rules.action(kAiPushRuleLevel);
  rules.action(kAiRemoveRules, {3});
  rules.label("WAIT", 0);
  // This action begins the main sequence, and its offset is used three times: for the
  // continuation, for the START label and as the target of the jump.
  const auto sequence = rules.action(20, {1});
  rules.continuation(sequence);
  rules.action(kAiPopRuleLevel);
  rules.action(kAiReturn);
  rules.label("START", sequence);
  // Patches the jump's operand word 1, completing it. This must happen before bytes() is taken, or
  // the jump would keep its first operands.
  rules.set_operand_word(jump, 1, sequence);

  TacticsBuilder calls;
  // The call and the choice both lead to code further down, so they too are written with
  // placeholder operands. The three patches at the end fill in the target and the menu entry's
  // number 107, which must equal the one in menu_entry.
  const auto call = calls.call(0);
  const auto choice = calls.choose(kAiChooseAtRandom, kAiTransferCall, {0, 0}, kAiChooseAtRandom);
  calls.menu_entry(kAiTransferCall, 107, true, "ATTACK");
  calls.label("MAIN", 0);
  const auto called = calls.action(7);
  calls.flow(kAiPass);
  calls.jump_to_continuation();
  calls.label("START", called);
  calls.set_operand_word(call, 1, called);
  calls.set_operand_word(choice, 4, called);
  calls.set_operand_word(choice, 5, 107);
  // Every real action once, then the same with operands at and past their
  // edges.
  using Op = std::pair<GameFn, std::vector<std::uint32_t>>;
  const auto actions = [](const std::vector<Op>& steps) {
    TacticsBuilder tactics;
    // Taken before the first action is added, so the START label names that action and the steps
    // run in the order of the list.
    const auto first = tactics.next_offset();
    for (const auto& [action, operand] : steps) tactics.action(ai_fuzz_opcode(action), operand);
    tactics.label("START", first);
    return tactics;
  };
  constexpr std::uint32_t kHi = 0x00004948;  // "HI"
  const TacticsBuilder every_action = actions({
      {GameFn::ai_start_warp, {2}},
      {GameFn::ai_unsupported, {}},
      {GameFn::ai_do_nothing_noted, {}},
      {GameFn::ai_adjust_ship_value, {3, 24, 11}},
      {GameFn::ai_adjust_position, {2, 25, 0, 11}},
      {GameFn::ai_adjust_goal_point, {1, 24, 0, 10}},
      {GameFn::ai_adjust_evasion_offset, {15, 11, 0, 33}},
      {GameFn::ai_adjust_system_field, {3, 0, 5, 11}},
      {GameFn::ai_debug_text, {0, kHi}},
      {GameFn::ai_post_panel_text, {0, kHi}},
      {GameFn::ai_target_ship_of_kind, {5}},
      {GameFn::ai_set_fade, {1}},
      {GameFn::ai_do_nothing_noted_2, {}},
      {GameFn::ai_fire_weapon, {16}},
      {GameFn::ai_fire_weapon, {17}},
      {GameFn::ai_set_trace, {1}},
      {GameFn::ai_toggle_secondary_slot, {0, 7, 0, 1, kHi}},
      {GameFn::ai_toggle_secondary_slot, {0, 7, 0, 0, kHi}},
      {GameFn::ai_set_computer_control, {2}},
      {GameFn::ai_set_computer_control, {3}},
  });
  // Values such as 0xFFFFFFE6 are small negative numbers in two's complement, here -26, with -25
  // and -24 in the neighbouring steps. 0x80000000 is the lowest signed 32-bit value, where a
  // negation or subtraction would overflow.
  const TacticsBuilder edges = actions({
      {GameFn::ai_start_warp, {1}},
      {GameFn::ai_adjust_ship_value, {0, 7, 15}},
      {GameFn::ai_adjust_ship_value, {1, 0x80000000, 14}},
      {GameFn::ai_adjust_position, {0, 25, 0, 10}},
      {GameFn::ai_adjust_goal_point, {4, 0xFFFFFFE6, 0, 10}},
      {GameFn::ai_adjust_goal_point, {3, 0xFFFFFFE8, 0, 14}},
      {GameFn::ai_adjust_evasion_offset, {10, 10, 0, 1}},
      {GameFn::ai_adjust_evasion_offset, {17, 13, 0xFFFFFFE7, 0}},
      {GameFn::ai_adjust_evasion_offset, {14, 12, 0, 0}},
      {GameFn::ai_adjust_system_field, {20, 0, 1, 10}},
      {GameFn::ai_adjust_system_field, {0xFFFFFFFF, 1, 1, 10}},
      {GameFn::ai_adjust_system_field, {19, 1, 0, 14}},
      {GameFn::ai_adjust_system_field, {3, 2, 1, 9}},
      {GameFn::ai_target_ship_of_kind, {0xFFFFFFFF}},
      {GameFn::ai_set_fade, {0}},
      {GameFn::ai_fire_weapon, {18}},
      {GameFn::ai_set_trace, {0}},
      {GameFn::ai_set_computer_control, {0xFFFFFFFF}},
  });
  // Four programs, each with two flag words. Bit 0 is set in exactly the seeds with player in
  // their names. The answers differ as well, so the same rules can take other paths.
  return {{"rules", seed(0x0300, {1, 0, 1, 1}, rules)},
          {"rules_player_traced", seed(0x0505, {0, 1, 2, 3}, rules)},
          {"calls_player", seed(0x0201, {1, 3}, calls)},
          {"calls", seed(0x0300, {1}, calls)},
          {"every_action_player_traced", seed(0x0005, {}, every_action)},
          {"every_action", seed(0x0F00, {}, every_action)},
          {"action_edges_without_targets", seed(0x0F0C, {}, edges)},
          {"action_edges_player", seed(0x0001, {}, edges)}};
}

Seeds video_driver_file_seeds() {
  // Plans start from defaults that load, which is what the first seed uses. The next three change
  // a single field each, so a refusal can be traced to that field.
  DriverImagePlan needs_vesa;
  needs_vesa.needs_vesa = 1;
  DriverImagePlan not_loaded;
  not_loaded.mode = 28;
  DriverImagePlan short_file;
  short_file.size = 2249;
  DriverImagePlan long_texts;
  long_texts.first_text = std::string(80, 'A');
  long_texts.second_text = std::string(139, 'B');
  // Twenty equal modes follow the two overlong texts, so the reader also gets a longer mode list
  // than in the other seeds.
  long_texts.modes.assign(20, 0x130);
  return {{"loads", driver_image({})},
          {"needs_vesa", driver_image(needs_vesa)},
          {"mode_28", driver_image(not_loaded)},
          {"short", driver_image(short_file)},
          {"long_texts", driver_image(long_texts)}};
}

// The solar systems: the sector's x, y and z, then the member.
Seeds solar_system_seeds() {
  const auto at = [](std::uint8_t x, std::uint8_t y, std::uint8_t z, const Bytes& member) {
    Bytes input{x, y, z};
    append(input, member);
    return input;
  };
  // The index counts x first, then y in steps of 8 and z in steps of 64: 3 * 64 + 2 * 8 + 1 = 209.
  // With 20 sectors to a cell, (30, 50, 70) gives 1, 2 and 3. The system at x = 31 shares the cell
  // and has to be passed over before the match. In the other seed cell 0 has a system, but not at
  // (0, 0, 0).
  return {{"found", at(30, 50, 70, solar_system_member({{3 * 64 + 2 * 8 + 1,
                                                          {{31, 50, 70, 12, 1},
                                                           {30, 50, 70, 42, 1234}}}}))},
          {"elsewhere", at(0, 0, 0, solar_system_member({{0, {{1, 2, 3}}}, {9, {{20, 20, 0}}}}))}};
}

// The world entry tables: every kind of record and text, and a world of
// empty cells.
Seeds world_entry_tables_seeds() {
  WorldEntryPlan world;
  // Cells 0, 2 and 511 are filled, so the walk over the table meets an empty cell between two full
  // ones, a long empty stretch and something in the last cell of 512.
  world.cells[0] = {"Core",
                    {{.seed = 5, .name = "Ara", .flags = 0x10, .designated_planet = "0 Home"},
                     {.seed = 6, .name = "Bex", .flags = 0x02, .class_code = 42,
                      .spacing_base = 300, .display_name = "Bex Prime"}},
                    {{.kind = 'C', .quantity = 3, .name = "Ore"}}};
  world.cells[2].systems.push_back(
      {.seed = 7, .name = "Cor", .flags = 0x01, .class_code = 61, .override_text = "m Z"});
  world.cells[511].objects.push_back({.kind = 'E', .name = "Wreck"});
  world.cell_features = {{.cell = 2, .type = 1, .name = "Nebula"}, {.cell = 2, .name = "Storm"}};
  // A feature names its system by position, counted from 0: system 1 of cell 0 is Bex. The second
  // leaves the position at its default. Both need the cells above to have those systems, so
  // removing one there affects the features too.
  world.system_features = {{.cell = 0, .system = 1, .type = 0x83, .value = 9, .name = "Gate"},
                           {.cell = 2, .type = 0x41, .name = "Ring"}};
  return {{"rich", world.resource()}, {"empty", WorldEntryPlan{}.resource()}};
}

// The world database: places in the first, the start and the last top
// entry with flag words set, and an image without places.
Seeds world_database_seeds() {
  WorldDatabasePlan world;
  // Pairs of top entry and number of places. The numbers add up to 2 + 3 + 1 = 6, and the indexes
  // of the flag words below, 0, 3 and 5, stay under that.
  world.places = {{0, 2}, {292, 3}, {511, 1}};
  world.flags = {{0, 0x0101}, {3, 0x0010}, {5, 0xFFFF}};
  return {{"places", world.image()}, {"no_places", WorldDatabasePlan{}.image()}};
}

// The world's line resource: two line numbers, then lines ended by CR LF,
// by LF alone, and a last line left open.
Seeds world_text_line_seeds() {
  const auto seed = [](std::uint16_t first, std::uint16_t second, const std::string& lines) {
    // Both numbers are written by hand as two bytes each, low byte first, so the line resource
    // starts at byte 4.
    Bytes bytes = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8),
                   static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(second >> 8)};
    bytes.insert(bytes.end(), lines.begin(), lines.end());
    return bytes;
  };
  // The resources have two or three lines. The first seed asks for the first and third, while
  // 0xFFFF in the second is far past the end, so the search has to stop at the end of the data.
  return {{"crlf", seed(1, 3, world_line_resource({"Alpha", "Beta", "Gamma"}))},
          {"lf", seed(2, 0xFFFF, world_line_resource({"AB", "CD", "EF"}, "\n"))},
          {"open_end", seed(1, 2, world_line_resource({"Alpha", "Last"}, "\r\n", false))}};
}

// Walks: the mode, the waypoint count and flags, the sprite's point and
// scale, the waypoints, then a walking script of two frames with waits.
Seeds sprite_walk_seeds() {
  const ScriptBytes frame = {4, 0, 3, 0, 0, 0, 0, 0};
  SpriteScriptBuilder walking;
  walking.command("COMP", {24, 32}, frame)
      .command("TIME", {16 << 4})
      .command("COMP", {26, 32}, frame)
      .command("RPOS", {2, -3})
      .command("TIME", {16 << 4})
      .command("JUMP", {0});
  const auto walk = [&walking](std::uint8_t mode, std::uint8_t flags,
                               const std::vector<std::array<std::int32_t, 5>>& points) {
    // The count shares a byte with the flags: 0x18 with four points becomes 0x1C. The flags used
    // leave the low three bits free, so more than 7 points would spill into them. The remaining
    // bytes are the point (100, 300), as 44 + 256 = 300, and the scale 128.
    Bytes bytes = {mode, static_cast<std::uint8_t>(flags | points.size()), 100, 0, 44, 1, 128, 0};
    // A waypoint takes 16 bytes: x and y as four bytes each, then sequence, a zero, key and scale
    // as two each. With three waypoints the script therefore starts at byte 8 + 48 = 56.
    for (const auto& [x, y, sequence, key, scale] : points) {
      for (const std::int32_t word : {x, y}) put_le(bytes, static_cast<std::uint32_t>(word), 4);
      for (const std::int32_t half : {sequence, 0, key, scale})
        put_le(bytes, static_cast<std::uint32_t>(half), 2);
    }
    append(bytes, walking.bytes());
    return bytes;
  };
  // The modes and flags differ from walk to walk, and the third has points outside the 640 x 480
  // frame's width, as well as scales of 0.
  return {{"walk", walk(7, 0, {{0, 0, 0, 0, 128}, {130, 300, 1, 0, 100}, {130, 260, 2, 0, 200}})},
          {"stops_at_objects",
           walk(6, 0x10, {{0, 0, 0, 1, 128}, {160, 300, 3, 3, 128}, {200, 280, 3, 0, 128}})},
          {"areas_and_cases",
           walk(2, 0x18,
                {{0, 0, 0, 0, 0}, {630, 300, 13, 0, 0}, {700, 300, 0, 0, 0}, {5, 5, 1, 0, 0}})}};
}

Seeds movie_frame_seeds() {
  Seeds seeds;
  for (const std::uint8_t choices : {0, 1, 3, 4, 5}) {
    // One generator makes both frames of a pair, and its bit 0 setting comes from the same choices
    // byte that leads the input, so the data and the target's way of decoding it agree.
    RandomMovieFrames frames(movie_block_addresses(), (choices & 1) != 0, choices);
    // The key frame must come first: the generator goes on from it, and the inter frame refers to
    // what came before.
    for (const bool key : {true, false}) {
      Bytes input = {choices};
      append(input, frames.next(key));
      seeds.emplace_back("frame_" + std::to_string(choices) + (key ? "_key" : "_inter"), input);
    }
  }
  return seeds;
}

Seeds movie_stream_seeds() {
  MovieFileBuild grey = numbered_movie(9, 4, 40);
  MovieFileBuild colour = numbered_movie(5, 2, 40);
  // The colour movie has a range of 100 colours, so each frame's palette must be 3 * 100 = 300
  // bytes. Sound is switched on for the file, and the loop below then gives samples to every frame
  // of every chunk.
  colour.colour = true;
  colour.range_size = 100;
  colour.fixed_colours = Bytes(6, 7);
  colour.has_sound = true;
  for (auto& chunk : colour.chunks)
    for (MovieFrameBuild& frame : chunk) {
      frame.palette = Bytes(3 * 100, 9);
      frame.samples = Bytes(1470, 0x80);
    }
  Seeds seeds;
  // Both colour seeds hold the same file and differ only in the leading byte, 1 or 3, which lets
  // the target treat one movie in two ways. The grey movie goes with 0.
  for (const auto& [name, build, choices] :
       {std::tuple{"grey", grey, 0}, std::tuple{"colour_sound", colour, 1},
        std::tuple{"colour_sound_16", colour, 3}}) {
    Bytes input = {static_cast<std::uint8_t>(choices)};
    append(input, build_movie_file(build).bytes);
    seeds.emplace_back(name, input);
  }
  return seeds;
}

Seeds movie_catalogue_seeds() {
  // The text has its length in front and the saved flags fill the rest, so a chunk can be shorter
  // than the list of movies without any further mark.
  const auto seed = [](const std::string& text, const Bytes& chunk) {
    Bytes input;
    put_le(input, static_cast<std::uint32_t>(text.size()), 2);
    input.insert(input.end(), text.begin(), text.end());
    append(input, chunk);
    return input;
  };
  const std::vector<CatalogueMovie> movies = {
      {1, "INTRO.FVF", "The start"}, {2, "WARP.FVF", "Warp"}, {3, "LAND.FVF", "Landing"}};
  // Three movies take three flag bytes, so the second seed's single byte falls short by two. The
  // third catalogue is written by hand, with a comment, an empty line, a line lacking a field and
  // the end mark 0x1A.
  return {{"three_movies", seed(movie_catalogue_text(movies), {1, 0, 1})},
          {"crlf_short_chunk", seed(movie_catalogue_text(movies, "\r\n"), {1})},
          {"blank_and_two_field_lines", seed("# c\n\n5 A.FVF\nTitle\n  # x y\n\x1A", {0, 1, 0})}};
}

// Existing seeds of the same name are overwritten, and other files in the folder are left alone.
// Two seeds of one target must not share a name, since the later one would replace the earlier.
void write_seeds(const std::filesystem::path& folder, const std::string& target,
                 const Seeds& seeds) {
  const std::filesystem::path target_folder = folder / target;
  std::filesystem::create_directories(target_folder);
  for (const auto& [name, bytes] : seeds) {
    std::ofstream file(target_folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Nothing in main catches this, so a failed write ends the program at once. Targets handled
    // before it keep their seeds.
    if (!file) throw std::runtime_error("cannot write " + (target_folder / name).string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // Each name is also the folder its seeds go into, so it has to match the fuzz target's name. The
  // whole list is built in memory before the first write, so a builder that throws leaves the
  // corpus folder untouched.
  const std::vector<std::pair<std::string, Seeds>> corpora = {
      {"le_loader_fuzz", le_loader_seeds()},
      {"game_archive_fuzz", game_archive_seeds()},
      {"game_inflate_fuzz", inflate_seeds()},
      {"picture_decoders_fuzz", picture_decoder_seeds()},
      {"movie_frame_fuzz", movie_frame_seeds()},
      {"movie_stream_fuzz", movie_stream_seeds()},
      {"movie_catalogue_fuzz", movie_catalogue_seeds()},
      {"model_file_fuzz", model_file_seeds()},
      {"setup_inflate_fuzz", inflate_seeds()},
      {"iso9660_fuzz", iso9660_seeds()},
      {"cue_sheet_fuzz", cue_sheet_seeds()},
      {"nero_image_fuzz", nero_image_seeds()},
      {"setup_zip_fuzz", setup_zip_seeds()},
      {"ini_file_fuzz", ini_file_seeds()},
      {"cd_track_list_fuzz", cd_track_list_seeds()},
      {"cd_track_header_fuzz", cd_track_header_seeds()},
      {"object_description_fuzz", object_description_seeds()},
      {"number_table_fuzz", number_table_seeds()},
      {"location_data_fuzz", location_data_seeds()},
      {"conversation_data_fuzz", conversation_data_seeds()},
      {"pool_records_fuzz", pool_records_seeds()},
      {"drawing_fuzz", drawing_seeds()},
      {"cursor_sets_fuzz", cursor_sets_seeds()},
      {"text_resources_fuzz", text_resources_seeds()},
      {"walk_area_fuzz", walk_area_seeds()},
      {"area_flag_chunk_fuzz", area_flag_chunk_seeds()},
      {"entry_library_fuzz", entry_library_seeds()},
      {"library_place_text_fuzz", library_place_text_seeds()},
      {"sprite_files_fuzz", sprite_files_seeds()},
      {"sprite_script_fuzz", sprite_script_seeds()},
      {"sprite_walk_fuzz", sprite_walk_seeds()},
      {"adpcm_fuzz", adpcm_seeds()},
      {"sos_driver_file_fuzz", sos_driver_file_seeds()},
      {"dialogue_script_fuzz", dialogue_script_seeds()},
      {"dialogue_chunks_fuzz", dialogue_chunks_seeds()},
      {"event_sections_fuzz", event_sections_seeds()},
      {"pool_pending_sections_fuzz", pool_pending_sections_seeds()},
      {"scene_state_chunk_fuzz", scene_state_chunk_seeds()},
      {"draw_script_fuzz", draw_script_seeds()},
      {"saved_game_fuzz", saved_game_seeds()},
      {"saved_game_load_fuzz", saved_game_load_seeds()},
      {"settings_file_fuzz", settings_file_seeds()},
      {"space_keys_file_fuzz", space_keys_file_seeds()},
      {"monitor_show_file_fuzz", monitor_show_file_seeds()},
      {"uninstall_record_fuzz", uninstall_record_seeds()},
      {"game_icon_fuzz", game_icon_seeds()},
      {"solar_system_fuzz", solar_system_seeds()},
      {"world_entry_tables_fuzz", world_entry_tables_seeds()},
      {"world_database_fuzz", world_database_seeds()},
      {"world_text_line_fuzz", world_text_line_seeds()},
      {"video_driver_file_fuzz", video_driver_file_seeds()},
      {"ai_program_fuzz", ai_program_seeds()},
      {"space_sprite_file_fuzz", space_sprite_file_seeds()},
      {"bundle_fuzz", bundle_seeds()},
      {"system_profile_fuzz", system_profile_seeds()},
      {"world_timed_events_fuzz", world_timed_events_seeds()},
      {"part_picture_file_fuzz", part_picture_file_seeds()},
      {"message_log_chunk_fuzz", message_log_chunk_seeds()},
      {"space_state_chunk_fuzz", space_state_chunk_seeds()},
  };
  for (const auto& [target, seeds] : corpora) write_seeds(folder, target, seeds);
  return 0;
}

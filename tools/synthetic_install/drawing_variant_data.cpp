// The drawing variant of the install (the generator's --drawing): content
// that the game draws through routines the common install leaves alone, and
// that would change what other sessions show.
//
// - The space quit box's pictures carry dots of the clipped blit's key
//   colour, which the blit leaves out: the box shows through its buttons'
//   dots.
// - The player's ship's hull (its texture tables) is of translucent panels,
//   half clear: the ship that the mode-7 screen's view shows first is drawn
//   blended with what lies behind it, in every finish of the hull.
// - The raider and the heavy announce themselves as a scene starts: the
//   ship kinds' case table of start sounds gives them effects 58 and 59,
//   streams of four-bit samples of one channel and of two.
// - The logo movie is a grey one: its picture in the shades of luma alone.
// - The world screen's font of titles, notes and readouts (font 4) is an
//   eight-bit one, whose glyphs' cells are drawn whole in their own colours.
// - The ships' picture object's model carries a drawing script, which the
//   model's load runs once and its drawing at every frame; both programs
//   end at once, so the parts stay as the model shows them.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "game/render3d/draw_script.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/adpcm_streams.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/movie_writer.h"

namespace {

// The colour that the clipped picture blit leaves out, and the space quit
// box's bundle, whose pictures get dots of it.
constexpr std::uint8_t kBlitKeyColour = 0;
constexpr const char* kQuitBoxBundle = "CONFIRM.BND";
constexpr std::uint32_t kKeyDotSpacing = 8;

// A texture table file: its entry count, then from its 30th byte the
// entries, each with its material's translucency at +4 (below 0x100
// opaque, else a blend level of the value >> 8, 64 wholly clear).
constexpr std::size_t kTableCount = 4, kTableEntries = 30, kEntryBytes = 36;
constexpr std::size_t kEntryTranslucency = 4;
constexpr std::uint32_t kHalfClear = 0x2000;
constexpr const char* kTranslucentHullTables[] = {"PLAYER.TEX", "PLAYER.TX2"};

// The case table of the sounds that announce a ship of each kind as its
// scene starts, and the cases that play effects 58 and 59.
constexpr std::uint32_t kStartSoundCases = 0x495C50;
struct StartSoundOfKind {
  std::uint32_t kind;
  std::uint32_t case_body;
  std::int32_t effect;
  const char* stream;  // ending in 'c': four-bit samples; 'm' two before it: one channel
  double hertz;
};
constexpr StartSoundOfKind kStartSoundsOfKinds[] = {
    {1, 0x495BFE, 58, "RAIDER.MFC", 523},
    {5, 0x495C10, 59, "HEAVY.SFC", 392},
};
constexpr std::size_t kStartSoundSamples = 8000;
constexpr double kSampleRate = 22050, kStartSoundLevel = 5000;

std::uint32_t le32_at(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
                                    bytes.at(at + 3) << 24);
}

// Every picture of a bundle (its count, its offsets, then each picture's
// width, height and rows) gets a dot of the key colour every
// kKeyDotSpacing pixels inside its frame.
void dot_with_key_colour(Bytes& bundle) {
  const auto word_at = [&bundle](std::size_t at) {
    return static_cast<std::uint32_t>(bundle.at(at) | bundle.at(at + 1) << 8);
  };
  const std::uint32_t count = word_at(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t picture = le32_at(bundle, 2 + 4 * i);
    const std::uint32_t width = word_at(picture), height = word_at(picture + 2);
    for (std::uint32_t y = kKeyDotSpacing / 2; y + 1 < height; y += kKeyDotSpacing)
      for (std::uint32_t x = kKeyDotSpacing / 2; x + 1 < width; x += kKeyDotSpacing)
        bundle.at(picture + 4 + std::size_t{y} * width + x) = kBlitKeyColour;
  }
}

void make_translucent(Bytes& table) {
  const std::uint32_t entries = le32_at(table, kTableCount);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t at = kTableEntries + kEntryBytes * i + kEntryTranslucency;
    for (std::size_t byte = 0; byte < 4; ++byte)
      table.at(at + byte) = static_cast<std::uint8_t>(kHalfClear >> (8 * byte));
  }
}

// A tone that swells and dies away.
std::vector<std::int32_t> start_sound_signal(double hertz) {
  std::vector<std::int32_t> signal;
  for (std::size_t i = 0; i < kStartSoundSamples; ++i) {
    const double swell = std::sin(std::numbers::pi * static_cast<double>(i) / kStartSoundSamples);
    const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / kSampleRate;
    signal.push_back(static_cast<std::int32_t>(kStartSoundLevel * swell * std::sin(phase)));
  }
  return signal;
}

void lay_out_start_sounds(InstallFiles& files) {
  adpcm_test::poke_adpcm_tables();
  for (const StartSoundOfKind& sound : kStartSoundsOfKinds) {
    wr32(kStartSoundCases + 4 * sound.kind, sound.case_body);
    sound_effect(sound.effect).name().set(add_text(sound.stream));
    const std::vector<std::int32_t> signal = start_sound_signal(sound.hertz);
    const std::string name(sound.stream);
    files.add_resource(name, name.at(name.size() - 3) == 'M' ? adpcm_test::encode_signal(signal)
                                                             : adpcm_test::stereo_stream(signal));
  }
}

constexpr const char* kEightBitFont = "FONT4.FNT";
constexpr std::uint8_t kEightBitInk = 15, kEightBitPaper = 1;

// The ships' picture object, whose model the space scene loads as it starts.
constexpr const char* kScriptedModel = "SHIPOBJ.3D";
// A drawing script's program of its end alone: an instruction is its code,
// then its operand.
Bytes end_program() {
  Bytes program(8, 0);
  for (std::size_t byte = 0; byte < 4; ++byte)
    program.at(byte) = static_cast<std::uint8_t>(DrawScriptCode::end >> (8 * byte));
  return program;
}

Bytes scripted_model_file() {
  ModelData model = three_part_model();
  model.scripted = true;
  model.script_load_code = end_program();
  model.script_draw_code = end_program();
  return small_model_file(model);
}

// The logo in greys: a grey movie carries each cell's luma, the green of
// its colour.
SyntheticMovie grey_logo_movie() {
  constexpr MovieColour kDark{0, 6, 0}, kMid{0, 30, 0}, kLight{0, 50, 0}, kWhite{0, 63, 0};
  CellPicture picture(kDark);
  picture.box(8, 8, 14, 14, kLight)
      .box(17, 8, 23, 14, kMid)
      .box(26, 8, 32, 14, kWhite)
      .box(8, 16, 32, 17, kLight);
  return {.range = {}, .scenes = {{picture, 6}}, .tone_hertz = 660, .tone_frames = 4, .grey = true};
}

}  // namespace

void lay_out_drawing_variant(InstallFiles& files) {
  dot_with_key_colour(files.resource(kQuitBoxBundle));
  for (const char* table : kTranslucentHullTables) make_translucent(files.resource(table));
  lay_out_start_sounds(files);
  files.resource(kScriptedModel) = scripted_model_file();
  files.resource(kEightBitFont) = made_up_eight_bit_font(kEightBitInk, kEightBitPaper);
  files.files.at("cd/LOGO.FVF") = synthetic_movie_file(grey_logo_movie());
}

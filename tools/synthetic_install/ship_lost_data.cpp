// Game mode 254's menu scene, which follows a space visit whose ship was
// lost or self-destructed: its picture, the lower half of the palette (dark
// reds) and a background of a dim red horizon over black, behind the game
// menu that the scene runs; the object that the scene marks, and the
// conversation node whose lines tell each way the game can end there (the
// scene offers the line of its own ending, and hides the others).
#include <cstdint>
#include <string>

#include "game/screen/frame_globals.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/dialogue_script_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The scene's picture, and the conversation it opens: its node of endings.
constexpr DataText kMenuSceneTexts[] = {{0x4F0BF2, "LOST.PAL"}, {0x4F0BFD, "@95,34,43"}};
constexpr std::uint32_t kHalfPaletteEntries = 128;
constexpr std::uint32_t kHorizonTop = 200, kHorizonBottom = 280;

Bytes lost_palette_and_background() {
  Bytes bytes;
  for (std::uint32_t i = 0; i < kHalfPaletteEntries; ++i) {
    const auto level = static_cast<std::uint8_t>(i / 2);
    bytes.insert(bytes.end(), {level, static_cast<std::uint8_t>(level / 4), 0});
  }
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      const bool horizon = y >= kHorizonTop && y < kHorizonBottom;
      const std::uint32_t glow = horizon ? 40 + (y - kHorizonTop) + (x / 64) % 2 * 8 : 0;
      bytes.push_back(static_cast<std::uint8_t>(glow));
    }
  return bytes;
}

// The object the scene marks.
constexpr std::uint32_t kSceneObject = 0x5F0106;

Bytes scene_object_description() {
  FieldBytes header = header_item(kSceneObject);
  header.text(40, "Ending");
  return description_with(header);
}

// The scene's conversation (keys 95 and 34) and its node of endings: 14
// lines, hidden until the scene offers one.
constexpr std::int16_t kEndingsNode = 43;
constexpr std::int16_t kEndings = 14;
constexpr std::uint8_t kEndingHidden = 3;

Bytes endings_conversation() {
  DialogueScriptBuilder script;
  for (std::int16_t line = 0; line < kEndings; ++line)
    script
        .line(kEndingsNode, DialogueLinePlan(line)
                                .text(line == 0 ? std::string("The ship is lost.")
                                                : "Ending " + std::to_string(line + 1) + ".")
                                .state(kEndingHidden)
                                .partner(-1)
                                .next_node(-1))
        .participants({16});
  script.end();
  return script.bytes();
}

}  // namespace

void lay_out_ship_lost_scene(InstallFiles& files) {
  put_texts(kMenuSceneTexts);
  files.add_resource("LOST.PAL", lost_palette_and_background());
  files.add_resource("5F0106.OBJ", scene_object_description());
  files.add_resource("D95_34.DLG", endings_conversation());
}

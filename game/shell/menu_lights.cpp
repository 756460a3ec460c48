#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/ui_control.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/menu_controls.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kLightsStepTicks = 20;
// A value of the game's data: when it is not 0 a lit light runs along its
// row; when it is 0 every dark light is lit again at once.
constexpr std::uint32_t kLightsRunAlong = 0x502A5C;
constexpr std::uint32_t kLightPictures = 18;  // levels 0, 1, 2: 18, 19, 20
constexpr std::uint8_t kLightLit = 2;
constexpr std::int32_t kLightSpacing = 13;
constexpr std::int32_t kLightSize = 26;

struct LightRow {
  std::uint32_t levels;
  std::uint32_t count;
  std::int32_t x, y;  // the first light, from the sprite's top-left
};
constexpr LightRow kLightRows[] = {{kMenuLightsTop, kMenuLightsTopCount, 45, 14},
                                   {kMenuLightsBottom, kMenuLightsBottomCount, 193, 387}};

// Draws a row from its last light to its first, stepping each: a dark light
// may light up, a lit one fades a level and lights the next.
void draw_light_row(const LightRow& row, std::int32_t sprite_x, std::int32_t sprite_y) {
  const bool run_along = rd32(kLightsRunAlong) != 0;
  bool changed = false;
  for (std::uint32_t i = row.count; i-- > 0;) {
    const std::uint32_t light = row.levels + i;
    const std::int32_t x = sprite_x + row.x + kLightSpacing * static_cast<std::int32_t>(i);
    const std::int32_t y = sprite_y + row.y;
    const std::uint8_t level = rd8(light);
    game_call<GameFn::draw_picture>(x, y, menu_picture(kLightPictures + level));
    game_call<GameFn::mark_rect_dirty>(x - kLightSize, y, x + kLightSpacing, y + kLightSize);
    if (level == 0) {
      if (!run_along) wr8(light, kLightLit);
      continue;
    }
    wr8(light, level - 1);
    changed = true;
    if (level - 1 > 0 && run_along && i + 1 < row.count) wr8(light + 1, kLightLit);
  }
  if (!changed) wr8(row.levels, kLightLit);
}

}  // namespace

std::int32_t menu_lights_tick(std::uint32_t, std::uint32_t, std::uint32_t) {
  const std::uint32_t now = rd32(kGameClock);
  if (rds32(kMenuLightsTime) < static_cast<std::int32_t>(now)) {
    wr32(kMenuLightsTime, now + kLightsStepTicks);
    redraw_menu_control(kMenuLightsControl);
  }
  return kEventConsumed;
}

std::int32_t menu_lights_draw(std::uint32_t, std::uint32_t, std::uint32_t) {
  const UiControl sprite(rd32(kMenuSprite));
  for (const LightRow& row : kLightRows)
    draw_light_row(row, sprite.left().get(), sprite.top().get());
  return kEventPassesOn;
}

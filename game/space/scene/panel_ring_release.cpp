#include "game/space/scene/panel_ring_release.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/interrupts.h"

namespace {

// The two debug lines of a member of a kind that cannot be released: where
// (two texts and a line number), then the kind.
constexpr std::uint32_t kRingWhereFormat = 0x4F296A;
constexpr std::uint32_t kRingWhereFirstText = 0x4F2955;
constexpr std::uint32_t kRingWhereSecondText = 0x4F2941;
constexpr std::uint32_t kRingWhereLine = 1118;
constexpr std::uint32_t kRingKindFormat = 0x4F2987;

void play_click_sound(const PanelElement& member) {
  const std::uint32_t sound = member.click_sound().get();
  if (sound == 0) return;
  if (static_cast<std::uint8_t>(game_call<GameFn::sound_is_playing>(sound)) != 0) return;
  game_call<GameFn::sound_play>(sound, game_call<GameFn::get_sound_volume>());
}

// Clears the time of a member that is on and clicks it with its own routine.
void click_off(const GuestField<std::uint8_t>& on, const GuestField<std::int32_t>& time,
               GameFn click, std::uint32_t item) {
  if (on.get() == 0) return;
  time.set(0);
  game_call_address(guest_address_of(click), item);
}

// False for a member of a kind that cannot be released.
bool release_member(const PanelElement& member) {
  const std::uint32_t item = member.item().get();
  switch (static_cast<PanelKind>(member.kind().get())) {
    case PanelKind::toggle: {
      const PanelToggleItem toggle(item);
      click_off(toggle.on(), toggle.time(), GameFn::panel_toggle_click, item);
      return true;
    }
    case PanelKind::indicator: {
      const PanelIndicator indicator(item);
      click_off(indicator.on(), indicator.time(), GameFn::panel_indicator_switch_off, item);
      return true;
    }
    case PanelKind::slot_button: {
      const PanelSlotButton button(item);
      click_off(button.on(), button.time(), GameFn::panel_slot_button_click, item);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void panel_ring_release_others(std::uint32_t element) {
  std::uint32_t next = PanelElement(element).ring_next().get();
  while (next != element) {
    const PanelElement member(next);
    play_click_sound(member);
    if (!release_member(member)) {
      game_call<GameFn::debug_printf>(kRingWhereFormat, kRingWhereFirstText, kRingWhereSecondText,
                                      kRingWhereLine);
      game_call<GameFn::debug_printf>(kRingKindFormat, member.kind().get());
      return;
    }
    next = member.ring_next().get();
    rt_poll_if_requested();
  }
}

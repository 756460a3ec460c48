// The menus of the mode-0 hot spots: the objects of a location group, and
// the recorded dialogue texts.
#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/interface/choice_list.h"
#include "game/interface/menu_dialog.h"
#include "game/screens/mode0/mode0_hot_spots.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/screens/screen_conversations.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/shell/guest_format.h"
#include "game/shell/list_walk.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kMode0MenuLoop = 1;
constexpr std::int32_t kNothingChosen = -2;

// A menu shows at most ten entries.
constexpr std::uint32_t kMenuCapacity = 10;
// The object that always stands first when offered.
constexpr std::int32_t kFirstOfferedObject = 0x5F0401;
// A menu that filters leaves out the objects without a sprite.
constexpr std::int16_t kOfferedWithoutSprite = -1;
// The dialogue engine's participant that says the empty menu's text.
constexpr std::int32_t kEmptyMenuSpeaker = 4;

// The history: the fixed text when nothing is recorded and where it is
// said, the first entry's label, the others' format, the labels' size and
// where the menu and the chosen text show.
constexpr std::uint32_t kNoHistoryText = 0x4F6ACE;
constexpr std::int32_t kNoHistoryX = 96, kNoHistoryY = 393;
constexpr std::int32_t kNoHistoryLines = 4;
constexpr std::uint32_t kNewestLabel = 0x4F6A69;
constexpr std::uint32_t kOlderLabelFormat = 0x4F6A7F;
constexpr std::uint32_t kHistoryMenuLabelBytes = 30;
constexpr std::int32_t kHistoryMenuX = 10, kHistoryMenuY = 10;
constexpr std::int32_t kHistoryTextX = 320, kHistoryTextY = 200;

// The objects a group offers: their menu entries and the records loaded
// only for the menu, which leave again with the offer.
class GroupOffer {
 public:
  explicit GroupOffer(std::uint32_t entries) : entries_(entries) {}
  GroupOffer(const GroupOffer&) = delete;
  GroupOffer& operator=(const GroupOffer&) = delete;
  ~GroupOffer() {
    for (std::uint32_t k = 0; k < count_; ++k)
      if (loaded_here_[k] != 0) game_call<GameFn::object_deactivate>(loaded_here_[k]);
  }

  // Looks at the group's object `id`: offered or, when loaded only to be
  // looked at, taken out again.
  void consider(std::int32_t id, bool filter) {
    std::uint32_t object = game_call<GameFn::object_find>(static_cast<std::uint32_t>(id));
    const bool loaded_here = object == 0;
    if (loaded_here) object = game_call<GameFn::object_load>(static_cast<std::uint32_t>(id));
    if (object == 0) return;
    if (offers(object, filter) && count_ < kMenuCapacity) {
      const MenuEntry entry = entry_at(count_);
      entry.text().set(object + kObjectName);
      entry.value().set(static_cast<std::uint32_t>(id));
      loaded_here_[count_] = loaded_here ? object : 0;
      ++count_;
    } else if (loaded_here) {
      game_call<GameFn::object_deactivate>(object);
    }
  }

  // The first entry of the object that always stands first trades places
  // with entry 0.
  void put_first_object_first() const {
    for (std::uint32_t k = 0; k < count_; ++k) {
      if (static_cast<std::int32_t>(entry_at(k).value().get()) != kFirstOfferedObject) continue;
      const MenuEntry first = entry_at(0), found = entry_at(k);
      const std::uint32_t text = first.text().get(), value = first.value().get();
      first.text().set(found.text().get());
      first.value().set(found.value().get());
      found.text().set(text);
      found.value().set(value);
      return;
    }
  }

  std::int32_t count() const { return static_cast<std::int32_t>(count_); }

 private:
  static bool offers(std::uint32_t object, bool filter) {
    return object_is_present(object) &&
           (!filter || rds16(object + kObjectSpriteNumber) != kOfferedWithoutSprite);
  }
  MenuEntry entry_at(std::uint32_t k) const { return MenuEntry(entries_ + MenuEntry::kBytes * k); }

  std::uint32_t entries_;
  std::uint32_t count_ = 0;
  std::array<std::uint32_t, kMenuCapacity> loaded_here_{};
};

// The answer for a group: -2, or `code` with the chosen object kept.
std::int32_t offer_group(std::uint32_t group_record, std::int32_t code,
                         std::uint32_t empty_text, std::int32_t x, std::int32_t y, bool filter,
                         std::int32_t voice_code, std::int16_t voice_1, std::int32_t voice_2) {
  const GuestFrame entries(MenuEntry::kBytes * kMenuCapacity);
  std::int32_t chosen = kEventClose;
  {
    GroupOffer offer(entries.address());
    const auto count = rds32(group_record + kSceneObjectCount);
    for (std::int32_t k = 0; k < count; ++k)
      offer.consider(rds32(group_record + kSceneObjects + 4 * static_cast<std::uint32_t>(k)),
                     filter);
    if (offer.count() == 0) {
      game_call<GameFn::dialogue_run>(kScreensLocation, 0u, kEmptyMenuSpeaker, empty_text,
                                      voice_code, std::int32_t{voice_1}, voice_2);
      return kNothingChosen;
    }
    offer.put_first_object_first();
    chosen = run_mode0_menu(x, y, entries.address(), offer.count());
  }
  if (chosen == kEventClose) return kNothingChosen;
  kMode0ChosenObject.set(chosen);
  return code;
}

// The chosen history text, formatted into lines and shown in a choice list
// of one answer.
void show_history_text(std::int32_t n) {
  const std::uint32_t lines = game_call<GameFn::dialogue_format_lines>(n);
  if (lines == 0) return;
  const std::uint32_t list = game_call<GameFn::mem_alloc_2>(ChoiceList::kChoiceListBytes, 0u, 0u);
  if (list != 0) {
    const GuestFrame answers(8);
    wr32(answers.address(), lines);
    wr32(answers.address() + 4, 0);
    game_call<GameFn::open_choice_list>(list, kHistoryTextX, kHistoryTextY, answers.address(), 1);
    game_call<GameFn::run_modal_dialog>(list, kMode0MenuLoop);
    game_call<GameFn::mem_release>(game_call<GameFn::close_choice_list>(list));
  }
  game_call<GameFn::mem_free>(lines);
}

}  // namespace

std::int32_t run_mode0_menu(std::int32_t x, std::int32_t y, std::uint32_t entries,
                            std::int32_t count) {
  const std::uint32_t menu = game_call<GameFn::mem_alloc_2>(UiMenuDialog::kMenuBytes, 0u, 0u);
  if (menu == 0) return kEventClose;
  game_call<GameFn::open_menu_dialog>(menu, x, y, entries, count);
  const auto chosen = static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(menu, kMode0MenuLoop));
  game_call<GameFn::mem_release>(game_call<GameFn::close_menu_dialog>(menu));
  return chosen;
}

std::int32_t choose_object_from_group(std::int32_t location, std::int32_t group,
                                      std::int32_t code, std::uint32_t empty_text,
                                      std::int32_t x, std::int32_t y, std::int32_t filter,
                                      std::int32_t voice_code, std::int16_t voice_1,
                                      std::int32_t voice_2) {
  const std::uint32_t groups = game_call<GameFn::location_load>(location);
  const std::uint32_t group_record = first_listed(
      groups, [group](std::uint32_t record) { return rds32(record + kSceneNumber) == group; });
  const std::int32_t result =
      group_record == 0 ? kNothingChosen
                        : offer_group(group_record, code, empty_text, x, y, filter != 0,
                                      voice_code, voice_1, voice_2);
  if (groups != 0)
    game_call<GameFn::list_destroy>(groups, guest_address_of(GameFn::mem_free));
  return result;
}

void show_dialogue_history() {
  const std::uint32_t recorded = game_call<GameFn::list_length>(rd32(kDialogueHistory));
  if (recorded == 0) {
    game_call<GameFn::show_conversation_text>(kNoHistoryText, kNoHistoryX, kNoHistoryY,
                                              kNoHistoryLines);
    return;
  }
  const std::uint32_t count = std::min(recorded, kMenuCapacity);
  const GuestFrame labels(kHistoryMenuLabelBytes * kMenuCapacity);
  const GuestFrame entries(MenuEntry::kBytes * kMenuCapacity);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t label = labels.address() + kHistoryMenuLabelBytes * i;
    if (i == 0)
      copy_guest_text_bounded(label, kNewestLabel, kHistoryMenuLabelBytes);
    else
      format_guest_words_into(label, kHistoryMenuLabelBytes, kOlderLabelFormat, i);
    const MenuEntry entry(entries.address() + MenuEntry::kBytes * i);
    entry.text().set(label);
    entry.value().set(i);
  }
  const std::int32_t chosen = run_mode0_menu(kHistoryMenuX, kHistoryMenuY, entries.address(),
                                             static_cast<std::int32_t>(count));
  if (chosen >= 0) show_history_text(chosen);
}

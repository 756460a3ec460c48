/*
 * Replaces the sprite, sound and drawing calls behind text dialogs with recorded fakes, and checks
 * what the dialogs leave in controls and sprites. SetUp has to run first, because
 * lose_portrait_text and record_panel_contents put further fakes on the same recorder. The sound
 * fakes read exists_, loaded_ and starts_after_ at the time of each call, so a test can still
 * change them after SetUp.
 */
#include "tests/game/interface/text_dialog_test.h"

#include <gtest/gtest.h>

#include "game/interface/dialog_root.h"
#include "game/pictures/sprite_objects.h"
#include "game/pictures/sprite_placement.h"
#include "game/records/sprite_record.h"
#include "game/shell/menu_controls.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/dialog_fakes.h"

void TextDialogTest::SetUp() {
  DialogTest::SetUp();
  poke_square_style(kDialogFrameStyle, 8);
  poke_text(kTextDialogText + 0xD00, "FACE");
  poke_text(kTextDialogVoiceName, "LINE");
  // Whatever number is asked for, the answer is the address of "FACE", so a test need not build a
  // text table.
  recorder_.fake(GameFn::get_numbered_text, 1,
                 [](const RecordedCall&) { return kTextDialogText + 0xD00; });
  recorder_.fake(GameFn::sprite_create, 3, [](const RecordedCall& c) { return c.arguments[0]; });
  recorder_.fake(GameFn::sprite_delete, 2, [](const RecordedCall& c) { return c.arguments[0]; });
  for (GameFn fn : {GameFn::sprite_set_sequence, GameFn::sprite_show, GameFn::sprite_hide,
                    GameFn::control_set_layer, GameFn::get_bundle_item,
                    GameFn::draw_picture_clipped, GameFn::fill_screen_rect,
                    GameFn::dialogue_play_voice})
    recorder_.fake(fn, 2);
  recorder_.fake(GameFn::sprite_set_position, 4);
  recorder_.fake(GameFn::resource_exists, 1, [this](const RecordedCall&) { return exists_; });
  recorder_.fake(GameFn::sound_load, 3, [this](const RecordedCall&) { return loaded_; });
  recorder_.fake(GameFn::sound_play, 2);
  recorder_.fake(GameFn::sound_release, 1);
  // The count goes up before the comparison: with starts_after_ at 0 the first poll already
  // answers 1, with 2 the first two polls answer 0 and the third answers 1.
  recorder_.fake(GameFn::sound_is_playing, 1, [this](const RecordedCall&) {
    return ++polls_ > starts_after_ ? 1u : 0u;
  });
  wr8(kVoicesSetting, 1);
}

void TextDialogTest::expect_button_row(std::uint32_t area, std::size_t count,
                                       std::int32_t width) {
  const std::vector<std::uint32_t> buttons = children_of(area);
  ASSERT_EQ(buttons.size(), count);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Buttons touch without a gap: with a width of 50 the first spans 29 to 79 and the second 79
    // to 129.
    const auto left = static_cast<std::int16_t>(29 + static_cast<std::int32_t>(i) * width);
    EXPECT_EQ(placement_of(buttons[i]),
              (std::vector<std::int16_t>{left, 83, static_cast<std::int16_t>(left + width), 104}));
  }
}

// Labels lie in slots of 0x80 bytes from offset 0x100, and the pointer array starts at 0x800, so
// there is room for 14 labels; a fifteenth would be written over the array.
void TextDialogTest::set_labels(const std::vector<std::string>& labels) {
  for (std::uint32_t i = 0; i < labels.size(); ++i) {
    poke_text(kTextDialogText + 0x100 + 0x80 * i, labels[i]);
    wr32(kTextDialogLabels + 4 * i, kTextDialogText + 0x100 + 0x80 * i);
  }
  wr32(kTextDialogLabels + 4 * static_cast<std::uint32_t>(labels.size()), 0);
}

void TextDialogTest::lose_portrait_text() {
  constexpr std::uint32_t kDefaultText = 0x4F1189;
  poke_text(kDefaultText, "???");
  recorder_.fake(GameFn::get_numbered_text, 1, [](const RecordedCall&) { return kDefaultText; });
  recorder_.fake(GameFn::sprite_create, 3, [](const RecordedCall& c) {
    const std::uint32_t memory = c.arguments[0];
    // The fill comes before the real constructor, so a field that it leaves unset shows up as 0xA5
    // bytes and not as a convenient zero.
    for (std::uint32_t i = 0; i < Sprite::kBytes; ++i) wr8(memory + i, 0xA5);
    return sprite_create(memory, c.arguments[1], c.arguments[2]);
  });
  recorder_.fake(GameFn::sprite_set_sequence, 2, [](const RecordedCall& c) {
    sprite_set_sequence(c.arguments[0], static_cast<std::int32_t>(c.arguments[1]));
    return 0u;
  });
  recorder_.fake(GameFn::sprite_delete, 2, [](const RecordedCall& c) {
    return sprite_delete(c.arguments[0], c.arguments[1]);
  });
  // The walks' layer is not in this machine; a portrait never walks.
  recorder_.fake(GameFn::sprite_free_path, 1);
}

void TextDialogTest::expect_empty_portrait(std::uint32_t record) const {
  const Sprite portrait(record + kPortraitSpriteOffset);
  const std::vector<RecordedCall> creates = recorder_.calls_of(GameFn::sprite_create);
  // Stops this helper before creates[0] is read from an empty list; the calling test itself
  // carries on.
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].arguments[1], 0u) << "the default text is no sprite file";
  EXPECT_EQ(portrait.frame().get(), 0u);
  EXPECT_EQ(portrait.file().get(), 0u);
  EXPECT_EQ(portrait.sequence_count().get(), 0);
  EXPECT_EQ(portrait.sequence().get(), -1);
  EXPECT_EQ(portrait.script_position().get(), 0u);
  EXPECT_TRUE(portrait.has_flag(Sprite::kScriptEnded));
  EXPECT_TRUE(portrait.has_flag(Sprite::kFileNotOwned));
}

void TextDialogTest::record_panel_contents() {
  recorder_.fake(GameFn::create_dialog_panel, 4, [this](const RecordedCall& c) {
    // Both sizes are read through guest pointers before the real call, which may write to the same
    // memory.
    panel_content_ = {rds32(c.arguments[1]), rds32(c.arguments[2])};
    create_dialog_panel(c.arguments[0], c.arguments[1], c.arguments[2], c.arguments[3]);
    return 0u;
  });
}

std::size_t TextDialogTest::services() {
  std::size_t n = 0;
  for (const std::string& line : g_dialog_fakes.log) n += line == "sound";
  return n;
}

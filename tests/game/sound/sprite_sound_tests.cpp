// A sprite script's named sounds through the real sound layer over the fake
// driver: a stream opened at the scaled percent volume, kept and restarted
// for the same name, released for another.
#include <gtest/gtest.h>

#include <string>

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/memory_resources.h"

namespace {

constexpr std::uint32_t kSoundSprite = 0x00A00000;
constexpr std::uint32_t kSoundScript = 0x00A40000;

class SpriteSounds : public SoundLayerTest {
 protected:
  // Writes a one-sound script over the previous one and sets the sprite's position back to its
  // start, so the next run reads the new command. The sprite's sound field is left alone between
  // steps.
  static void step_script(const std::string& name, std::int32_t volume) {
    ScriptBytes text(name.begin(), name.end());
    // Pads to a multiple of four with at least one zero: the 8 letters of BELL.RAW become 12
    // bytes, and 7 letters would become 8.
    text.resize((name.size() + 4) & ~std::size_t{3}, 0);
    SpriteScriptBuilder script;
    script.command("SNDF", {volume, 0}, text).command("EXAT", {});
    for (std::uint32_t i = 0; i < script.size(); ++i) wr8(kSoundScript + i, script.bytes()[i]);
    Sprite(kSoundSprite).script_position().set(kSoundScript);
    game_call<GameFn::sprite_run_script>(kSoundSprite);
  }
};

TEST_F(SpriteSounds, ANamedSoundOpensAStreamKeepsItForTheSameNameAndReleasesItForAnother) {
  poke_sprite_script_opcode_table();
  g_memory_resources.members["BELL.RAW"] = counting_sound(0x200);
  g_memory_resources.members["DOOR.RAW"] = counting_sound(0x200);
  const Sprite sprite(kSoundSprite);

  step_script("BELL.RAW", 50);
  const SoundEntry bell(sprite.sound().get());
  ASSERT_NE(bell.address(), 0u);
  // 50 percent of 32767 is 16383.5, cut down to 16383.
  EXPECT_EQ(bell.volume().get(), 16383);
  EXPECT_EQ(bell.state().get(), SoundState::sounding);

  // The same name must give the same entry address, not a second stream.
  step_script("BELL.RAW", 100);
  EXPECT_EQ(sprite.sound().get(), bell.address()) << "kept and started again";
  EXPECT_EQ(bell.state().get(), SoundState::sounding);

  step_script("DOOR.RAW", 100);
  const SoundEntry door(sprite.sound().get());
  ASSERT_NE(door.address(), 0u);
  EXPECT_EQ(door.volume().get(), 32767);
  EXPECT_EQ(peek_text(door.name()), "DOOR.RAW");
  // A list with the door alone shows that the bell was taken off when its name was replaced.
  EXPECT_EQ(active_sounds(), std::vector<std::uint32_t>{door.address()});
}

}  // namespace

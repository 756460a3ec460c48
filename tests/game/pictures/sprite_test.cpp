/*
 * Prepares the guest machine for sprite tests by replacing the module's neighbours with recording
 * fakes, some of which also keep an argument or run a hook that the test has set. Sprites are then
 * made and drawn through game_call, and drawing_calls picks the drawing and decoding calls out of
 * the record. SetUp has to come first, because it installs the fakes, the texts and the first
 * bytes of the frames.
 */
#include "tests/game/pictures/sprite_test.h"

#include <utility>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"

namespace {

// The decoder's stand-in writes the size words and w x h pixels counting up
// from the frame's first byte.
std::uint32_t decode_like_the_decoder(const RecordedCall& call) {
  const auto width = static_cast<std::int32_t>(call.arguments[0]);
  const auto height = static_cast<std::int32_t>(call.arguments[1]);
  const std::uint32_t frame = call.arguments[2];
  const std::uint32_t bitmap = call.arguments[3];
  wr16(bitmap, static_cast<std::uint16_t>(width));
  wr16(bitmap + 2, static_cast<std::uint16_t>(height));
  // Widened before multiplying, so large sizes do not overflow 32 bits; a product of zero or less
  // writes no pixels.
  const std::int64_t pixels = std::int64_t{width} * height;
  for (std::int64_t i = 0; i < pixels; ++i)
    wr8(bitmap + 4 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(rd8(frame) + i));
  return 0;
}

// The drawing routines and the decoder with the argument words they take
// (of the scaled draw the six recorded).
constexpr std::pair<GameFn, std::size_t> kDrawingFunctions[] = {
    {GameFn::draw_packed_picture, 5}, {GameFn::draw_bitmap_keyed, 3},
    {GameFn::draw_picture_scaled, 6}, {GameFn::draw_picture_clipped, 3},
    {GameFn::draw_picture, 3},        {GameFn::fill_screen_rect, 5},
    {GameFn::grab_screen_rect, 6},    {GameFn::decode_packed_picture, 4},
};

// The three suffixes take five bytes each with their terminator, so they lie back to back and the
// last one ends at 0x4F1DC8, the address SetUp passes with them.
constexpr ImageText kSpriteTexts[] = {
    {kNameListText, "SPRITES.LST"},
    {0x4F1DB9, ".SPR"},
    {0x4F1DBE, "W.SP"},
    {0x4F1DC3, "T.SP"},
};

}  // namespace

void SpriteTest::SetUp() {
  WorldTest::SetUp();
  poke_image_texts(kSpriteTexts, 0x4F1DC8);
  fake_neighbour(GameFn::create_control, [this](const RecordedCall& call) {
    // The seventh argument, past the six words recorded.
    created_control_flag_ = rd32(g_cpu.esp + 4 + 24);
    return call.arguments[0];
  });
  fake_neighbour(GameFn::control_add_handler, [this](const RecordedCall& call) {
    const UiHandler entry(call.arguments[1]);
    // The fields are copied during the call, so later changes to the guest record do not alter
    // handlers_.
    handlers_.push_back(
        {call.arguments[0], entry.kind().get(), entry.caller_value().get(), entry.routine().get()});
    return 7u;
  });
  fake_neighbour(GameFn::control_set_layer,
                 [](const RecordedCall& call) { return call.arguments[1]; });
  fake_neighbour(GameFn::invalidate_control);
  fake_neighbour(GameFn::destroy_control,
                 [](const RecordedCall& call) { return call.arguments[0]; });
  fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall&) {
    // Calling an empty std::function throws, so a test that sets no hook gets a pass that does
    // nothing.
    if (on_dialog_pass_) on_dialog_pass_();
    return 0u;
  });
  fake_neighbour(GameFn::sprite_run_script, [this](const RecordedCall& call) {
    if (on_script_step_) on_script_step_(call.arguments[0]);
    return 0u;
  });
  fake_neighbour(GameFn::sprite_free_path);
  fake_neighbour(GameFn::sound_stop);
  fake_neighbour(GameFn::sound_release);
  for (const auto& [drawing, words] : kDrawingFunctions) fake_neighbour(drawing);
  // The loop above covers the decoder too, so its writing fake is registered after the plain one.
  fake_neighbour(GameFn::decode_packed_picture, &decode_like_the_decoder);
  wr8(kKeyedFrame, 0x0D);
  wr8(kOtherKeyedFrame, 0x0D);
  wr8(kOpaqueFrame, 0x40);
  wr8(kMarkedFrame, 0x0D);
}

std::uint32_t SpriteTest::create(std::uint32_t memory, const std::string& name, const Bytes& file,
                                 std::uint32_t control_flag) {
  g_resource_blobs.blobs[name] = file;
  // The name is put 0x800 bytes into the sprite's own 0x1000-byte place, so sprites at kSprite and
  // kOtherSprite do not overwrite each other's names.
  const std::uint32_t text = memory + 0x800;
  poke_text(text, name);
  return game_call<GameFn::sprite_create>(memory, text, control_flag);
}

std::uint32_t SpriteTest::create_without_file(std::uint32_t memory, std::uint32_t control_flag) {
  return game_call<GameFn::sprite_create>(memory, 0u, control_flag);
}

std::vector<RecordedCall> SpriteTest::drawing_calls() const {
  std::vector<RecordedCall> calls;
  for (const RecordedCall& call : neighbour_calls()) {
    for (const auto& [drawing, words] : kDrawingFunctions) {
      if (call.function != drawing) continue;
      calls.push_back(call);
      // Six words were recorded whatever the routine takes; the surplus is cut from the copy only,
      // so tests compare real arguments and the record stays whole.
      calls.back().arguments.resize(words);
    }
  }
  return calls;
}

std::int32_t SpriteTest::draw(std::uint32_t sprite) {
  GuestFrame entry_memory(UiHandler::kBytes);
  const UiHandler entry(entry_memory.address());
  // Only the kind and the sprite are filled in; the routine field is not needed, since the handler
  // is called directly.
  entry.kind().set(kDrawHandler);
  entry.caller_value().set(sprite);
  return static_cast<std::int32_t>(game_call<GameFn::sprite_draw_handler>(0u, entry.address()));
}

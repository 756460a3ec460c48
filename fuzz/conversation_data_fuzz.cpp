// The conversations' game data: a location text block searched for every
// speaker of every entry its number lines name, a text-box file drawn for
// the box numbers it names, and a conversation command run and read as an
// '@' reference. Nothing may be read behind the text block or the text-box
// file, a remark must lie inside its block, a drawn text-box line must fit
// its buffer, and no heap block may be written past.
// Input: the text block's length (16 bits) and bytes, the text-box file's
// length (16 bits) and bytes, then the command.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/locations/location_text_block.h"
#include "game/scripts/dialogue_responses.h"
#include "game/scripts/dialogue_runner.h"
#include "game/scripts/location_text_boxes.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kFuzzLocation = 0x00900000;
constexpr std::uint32_t kFuzzSpeakerNames = 0x00901000;
constexpr std::uint32_t kFuzzCharacter = 0x00902000;
constexpr std::int32_t kFuzzLocationNumber = 1;
constexpr std::int32_t kFuzzBoxFileNumber = 2;

std::uint32_t fuzz_nothing() { return 0; }
std::uint32_t fuzz_window(std::uint32_t record) { return record; }
std::uint32_t fuzz_character(std::int32_t) { return kFuzzCharacter; }
std::uint32_t fuzz_said(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::uint32_t said) {
  wr8(said, 0);
  return 0;
}
void fuzz_draw_text(std::int32_t, std::int32_t, std::uint32_t text) {
  if (guest_text_length(text, kTextBoxLineBytes) >= kTextBoxLineBytes)
    fail("a text-box line longer than its buffer", text);
}

void install_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  const auto fake = [](GameFn function, HostFunction host) {
    fakes.push_back(std::make_unique<ScopedGameFunction>(function, host));
  };
  for (const GameFn function :
       {GameFn::select_font, GameFn::fill_screen_rect, GameFn::mark_rect_dirty,
        GameFn::sound_set_volume, GameFn::dialogue_voice_name, GameFn::run_modal_dialog,
        GameFn::dialogue_text_add, GameFn::run_text_list_window, GameFn::rand})
    fake(function, &game_function<&fuzz_nothing>);
  fake(GameFn::draw_text, &game_function<&fuzz_draw_text>);
  fake(GameFn::open_conversation_window, &game_function<&fuzz_window>);
  fake(GameFn::close_conversation_window, &game_function<&fuzz_window>);
  fake(GameFn::object_resolve, &game_function<&fuzz_character>);
  fake(GameFn::dialogue_start, &game_function<&fuzz_said>);
}

void poke_game_data() {
  wr32(kCurrentLocation, kFuzzLocation);
  guest_commit_range(kFuzzLocation, 0x3000);
  guest_zero_range(kFuzzLocation, 0x3000);
  wr32(kFuzzLocation + kLocationNumber, kFuzzLocationNumber);
  wr32(kFuzzLocation + kLocationScene, kFuzzBoxFileNumber);
  const char* names[] = {"Ann", "Bob", "Cid", "Bo"};
  for (std::uint32_t i = 0; i < 4; ++i) {
    poke_text(kFuzzSpeakerNames + 8 * i, names[i]);
    wr32(kLocationSpeakerTable + 8 * i, kFuzzSpeakerNames + 8 * i);
    wr32(kLocationSpeakerTable + 8 * i + 4, i + 1);
  }
  poke_text(kTextBlockEndInEntry, "END");
  poke_text(kTextBlockEndAtNumber, "END");
  poke_text(kTextBlockEndInSection, "END");
  poke_text(kTextBoxFileNameFormat, "B%d_%d.TXT");
  poke_text(kTextBoxNumbersFormat, "%d %d %d %d %d %d");
  poke_text(kRemarkDefaultReference, "@50,1");
  poke_text(kRemarkSecondDefault, "~9");
  wr32(kDialogueResponseTable, 0xFFFFFFFF);
  wr32(kFuzzCharacter, 4);
  wr8(kFuzzCharacter + 4, 0x20);
}

void search_text_block(std::uint32_t block, std::uint32_t size) {
  wr32(kFuzzLocation + kLocationTexts, block);
  wr32(kFuzzLocation + kLocationTextBytes, size);
  // The entries named by the first bytes of every line, and a few more.
  std::vector<std::int32_t> entries = {0, 7, 12};
  for (std::uint32_t at = 0; at < size && entries.size() < 24; ++at)
    if (at == 0 || rd8(block + at - 1) == '\n') entries.push_back(rd8(block + at) - '0');
  GuestFrame words(8);
  for (const std::int32_t entry : entries) {
    game_call<GameFn::set_location_text_entry>(entry, -1);
    for (std::int32_t speaker = -1; speaker <= 4; ++speaker)
      for (const std::int32_t variant : {0, 2}) {
        const std::uint32_t text = game_call<GameFn::parse_location_text_entry>(
            speaker, variant, words.address(), words.address() + 4);
        if (text == 0) continue;
        if (text < block || text + rd32(words.address()) > block + size)
          fail("a remark outside its block", text);
      }
  }
}

}  // namespace

FUZZ_TARGET(conversation_data_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  install_fakes();
  poke_game_data();
  FuzzInput input(data, size);
  const auto block_bytes = input.take_bytes(input.take_u16());
  serve_resource("BLOCK.TXT", block_bytes);
  serve_resource("B1_2.TXT", input.take_bytes(input.take_u16()));
  const std::uint32_t command = guest_text_copy(input.rest_text());

  const std::uint32_t block =
      game_call<GameFn::load_resource>(guest_text_copy("BLOCK.TXT"), 0u);
  search_text_block(block, static_cast<std::uint32_t>(block_bytes.size()));
  for (std::int32_t box = 0; box < 6; ++box)
    game_call<GameFn::draw_location_text_box>(kFuzzLocationNumber, kFuzzBoxFileNumber, box);
  GuestFrame numbers(8);
  game_call<GameFn::dialogue_parse_reference>(command, numbers.address(), numbers.address() + 4);
  ran_to_its_end([&] {
    game_call<GameFn::dialogue_run>(kFuzzLocationNumber, kFuzzCharacter, 3, command, -1, -1, -1);
  });

  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block", 0);
  return 0;
}

/*
 * Binds the library's text routines on a fresh guest machine and lays out argument lists in guest
 * memory as those routines read them.
 */
#include "tests/game/crt/crt_text_test.h"

#include <cstring>

#include "runtime/machine/function_table.h"
#include "game/crt/crt_text_bindings.h"
#include "runtime/machine/guest_memory.h"

void CrtTextTest::SetUp() {
  GuestMachineTest::SetUp();
  install_game_bindings(crt_text_bindings());
}

std::uint32_t CrtTextTest::guest_argument_list(const std::vector<GuestArgument>& arguments) {
  std::vector<std::uint32_t> words;
  for (const GuestArgument& argument : arguments) {
    if (argument.is_real()) {
      std::uint32_t halves[2];
      const double value = argument.real();
      // Copies the bits unchanged; on a little-endian host the low half comes first.
      std::memcpy(halves, &value, sizeof value);
      words.insert(words.end(), {halves[0], halves[1]});
    } else if (argument.text() != nullptr) {
      words.push_back(guest_text(argument.text()));
    } else {
      words.push_back(argument.word());
    }
  }
  // Sized only now, since a double takes two words: an integer, a double and a text need 16 bytes.
  const std::uint32_t list = guest_buffer(4 * static_cast<std::uint32_t>(words.size()));
  poke_words(list, words);
  return list;
}

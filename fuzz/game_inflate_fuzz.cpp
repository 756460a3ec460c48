// The game's inflate, run as the archive reader runs it (window, input buffer
// and output block in guest memory), against zlib's on the same raw deflate
// stream. Every stream that zlib decodes within the output room must decode
// to the same bytes; the game's inflate may accept more (a back reference
// before the member's start copies what the window still holds).
// Input: the output room (u16), then the stream.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/zlib_inflate.h"
#include "game/binding/game_function.h"
#include "game/resources/inflate_state.h"
#include "tests/game/resources/inflate_member.h"

FUZZ_TARGET(game_inflate_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint16_t room = input.take_u16();
  const Bytes stream(input.rest().begin(), input.rest().end());

  reset_game_machine();
  static const ScopedGameFunction refill(GameFn::zip_fill_input,
                                         &game_function<&fill_input_from_member_source>);
  poke_inflate_tables();
  InflateMember member;
  member.prepare(stream, room);
  const std::uint32_t result = game_call<GameFn::inflate_member>();
  game_call<GameFn::release_fixed_tables>();

  const std::optional<std::vector<std::uint8_t>> expected = zlib_inflate_raw(stream, room).bytes;
  if (!expected) return 0;
  if (result != kInflateOk) {
    std::fprintf(stderr, "the game's inflate gives %u for a stream that zlib decodes\n", result);
    std::abort();
  }
  if (member.output() != *expected) {
    std::fprintf(stderr, "the game's inflate and zlib decode the stream to different bytes\n");
    std::abort();
  }
  return 0;
}

/*
 * Wraps `load_resource` so that a caller either gets a nonzero block or never gets control back,
 * because `fail_required_resource` does not return.
 */
#include "game/shell/required_resource.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/message_end.h"

namespace {

// Resource names are made in buffers of 80 bytes.
constexpr std::uint32_t kLongestRequiredName = 79;

}  // namespace

std::uint32_t load_required_resource(GameFn caller, std::uint32_t name,
                                     std::uint32_t size_address) {
  const std::uint32_t block = game_call<GameFn::load_resource>(name, size_address);
  if (block == 0) fail_required_resource(caller, name);
  return block;
}

void fail_required_resource(GameFn caller, std::uint32_t name) {
  // The limit of 79 is an 80-byte name buffer less its terminating zero.
  fail_with_message(caller, "Cannot load resource " + read_guest_text(name, kLongestRequiredName),
                    "%s: name at %08x\n", name);
}

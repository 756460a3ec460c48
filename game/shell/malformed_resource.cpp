/*
 * Puts together the text for a broken resource and leaves ending the game to `fail_with_message`.
 */
#include "game/shell/malformed_resource.h"

#include <string>

#include "game/crt/guest_text.h"
#include "game/shell/message_end.h"

namespace {

// Resource names are made in buffers of 80 bytes.
constexpr std::uint32_t kLongestMalformedName = 79;

}  // namespace

void fail_malformed_resource(GameFn reader, std::uint32_t resource_name, std::uint32_t address) {
  std::string message = "Malformed resource";
  // With a name address of 0 nothing is read and the message stays bare.
  if (resource_name != 0) message += " " + read_guest_text(resource_name, kLongestMalformedName);
  fail_with_message(reader, message, "%s: read at %08x\n", address);
}

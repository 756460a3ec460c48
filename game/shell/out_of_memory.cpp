#include "game/shell/out_of_memory.h"

#include "game/shell/message_end.h"

void fail_out_of_memory(GameFn caller, std::uint64_t bytes, std::uint32_t exit_code) {
  const auto shown_bytes = static_cast<std::uint32_t>(bytes > UINT32_MAX ? UINT32_MAX : bytes);
  fail_with_message(caller, "Out of memory", "%s: %u bytes\n", shown_bytes, exit_code);
}

#include "game/shell/out_of_memory.h"

#include <string_view>

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/shell/guest_texts.h"

namespace {

constexpr std::string_view kMessage = "Out of memory";
constexpr std::string_view kSizeFormat = "%s: %u bytes\n";
constexpr std::string_view kWhereFormat = "in %s (%08x)\n";
constexpr std::uint32_t kExitCode = 1;

constexpr std::uint32_t kFrameBytes = 256;

}  // namespace

void fail_out_of_memory(GameFn caller, std::uint64_t bytes) {
  const GameFunctionInfo& info = game_function_info(caller);
  const std::string_view name = info.name;
  GuestFrame frame(kFrameBytes + static_cast<std::uint32_t>(name.size()));
  GuestTexts texts(frame.address());
  const std::uint32_t message = texts.add(kMessage);
  const std::uint32_t size_format = texts.add(kSizeFormat);
  const std::uint32_t where_format = texts.add(kWhereFormat);
  const std::uint32_t caller_name = texts.add(name);
  const auto shown_bytes = static_cast<std::uint32_t>(bytes > UINT32_MAX ? UINT32_MAX : bytes);

  game_call<GameFn::debug_printf>(size_format, message, shown_bytes);
  game_call<GameFn::debug_printf>(where_format, caller_name, info.guest_address);
  call_fatal_error(caller, kExitCode, message);
}

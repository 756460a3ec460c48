/*
 * Formats into and scans from guest memory by joining the shared printf and scanf engines to guest
 * texts; both sprintf forms end in format_into and differ only in how the argument address
 * arrives.
 */
#include "game/crt/string_format.h"

#include <string>

#include "game/crt/format.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The whole text is built on the host before `buffer` is written, so an argument that lies in
// `buffer` is still read intact. The result is the text's length without the NUL.
std::int32_t format_into(std::uint32_t buffer, std::uint32_t format, std::uint32_t args) {
  const std::string text = crt_format(format, args);
  write_guest_text(buffer, text);
  return static_cast<std::int32_t>(text.size());
}

}  // namespace

std::int32_t crt_sprintf(std::uint32_t buffer, std::uint32_t format, GuestVarArgs args) {
  return format_into(buffer, format, args.address);
}

std::int32_t crt_vsprintf(std::uint32_t buffer, std::uint32_t format, std::uint32_t args) {
  return format_into(buffer, format, args);
}

std::int32_t crt_sscanf(std::uint32_t text, std::uint32_t format, GuestVarArgs args) {
  GuestTextSource source(text);
  return crt_scan(source, format, args.address);
}

/*
 * Collects port accesses through an observer installed for the life of a PortTrace.
 */
#include "tests/support/port_trace.h"

namespace {

// Shared by all PortTrace objects: a second one clears the first one's record, and its end removes
// the observer, so lifetimes must not overlap.
std::vector<PortAccess> g_accesses;

void record(const PortAccess& access) { g_accesses.push_back(access); }

}  // namespace

PortTrace::PortTrace() {
  g_accesses.clear();
  set_port_access_observer(&record);
}

PortTrace::~PortTrace() { set_port_access_observer(nullptr); }

const std::vector<PortAccess>& PortTrace::accesses() const { return g_accesses; }

std::vector<std::uint8_t> PortTrace::written_to(std::uint16_t port) const {
  std::vector<std::uint8_t> bytes;
  for (const PortAccess& access : g_accesses) {
    if (access.direction == PortDirection::out && access.port == port)
      bytes.push_back(access.value);
  }
  return bytes;
}

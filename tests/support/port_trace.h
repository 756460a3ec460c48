// Records every byte that game code writes to or reads from a port, in
// order, for the lifetime of the object.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/machine/io_ports.h"

class PortTrace {
 public:
  PortTrace();
  ~PortTrace();
  PortTrace(const PortTrace&) = delete;
  PortTrace& operator=(const PortTrace&) = delete;

  const std::vector<PortAccess>& accesses() const;
  // The bytes written to `port`, in order.
  std::vector<std::uint8_t> written_to(std::uint16_t port) const;
};

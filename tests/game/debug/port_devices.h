// Stand-ins for a monochrome adapter on the ports the machine does not
// model, attached for the lifetime of a ScopedPortDevice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/machine/io_ports.h"

// A CRT controller that keeps every register written through its index and
// data ports; register 0Fh starts at `cursor_location_low`.
class KeepingCrtDevice : public UnmodelledPortDevice {
 public:
  explicit KeepingCrtDevice(std::uint8_t cursor_location_low) {
    registers_[0x0F] = cursor_location_low;
  }
  std::optional<std::uint8_t> read(std::uint16_t port) override {
    if (port != kDataPort) return std::nullopt;
    return registers_[index_ % registers_.size()];
  }
  void write(std::uint16_t port, std::uint8_t value) override {
    if (port == kIndexPort) index_ = value;
    if (port == kDataPort) registers_[index_ % registers_.size()] = value;
  }
  std::uint8_t cursor_location_low() const { return registers_[0x0F]; }

 private:
  static constexpr std::uint16_t kIndexPort = 0x3B4;
  static constexpr std::uint16_t kDataPort = 0x3B5;
  std::array<std::uint8_t, 32> registers_{};
  std::uint8_t index_ = 0;
};

// A port that answers one value, whatever was written.
class AnsweringPortDevice : public UnmodelledPortDevice {
 public:
  AnsweringPortDevice(std::uint16_t port, std::uint8_t answer) : port_(port), answer_(answer) {}
  std::optional<std::uint8_t> read(std::uint16_t port) override {
    if (port != port_) return std::nullopt;
    return answer_;
  }
  void write(std::uint16_t, std::uint8_t) override {}

 private:
  std::uint16_t port_;
  std::uint8_t answer_;
};

class ScopedPortDevice {
 public:
  explicit ScopedPortDevice(UnmodelledPortDevice* device) { set_unmodelled_port_device(device); }
  ~ScopedPortDevice() { set_unmodelled_port_device(nullptr); }
  ScopedPortDevice(const ScopedPortDevice&) = delete;
  ScopedPortDevice& operator=(const ScopedPortDevice&) = delete;
};

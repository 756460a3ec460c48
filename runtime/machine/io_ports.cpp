/*
 * Answers the guest's port reads and takes its port writes. A byte access goes through a switch on
 * the port; a port not listed there is offered to the monochrome adapter, then to the attached
 * device. The observer is told of a byte access once it has taken effect. A word write is split
 * into two byte writes, while wide reads and dword writes reach no device and are only logged.
 */
#include "runtime/machine/io_ports.h"

#include <algorithm>

#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/monochrome_adapter.h"
#include "runtime/machine/timer.h"
#include "runtime/machine/vga_dac_ports.h"

namespace {

constexpr std::uint8_t kSystemControlAnswer = 0x20;
constexpr std::uint8_t kKeyboardStatusAnswer = 0x1C;
// Flipping both the display-enable and the retrace bit on every read ends
// loops that wait for the start of a retrace and for its end alike.
constexpr std::uint8_t kInputStatusToggle = 0x09;

std::uint8_t g_input_status = 0;
PortUseLog g_port_use_log;
PortAccessObserver g_port_access_observer = nullptr;
UnmodelledPortDevice* g_unmodelled_port_device = nullptr;

std::uint8_t answer_unmodelled_port(std::uint16_t port, std::uint32_t site) {
  // The adapter is asked first, so an attached device never sees a read that the adapter answers.
  if (const std::optional<std::uint8_t> answer = monochrome_adapter_read(port)) return *answer;
  if (g_unmodelled_port_device != nullptr) {
    if (const std::optional<std::uint8_t> answer = g_unmodelled_port_device->read(port))
      return *answer;
  }
  rt_log_port_first_use(port, site, PortDirection::in);
  return 0xFF;
}

void take_unmodelled_port_byte(std::uint16_t port, std::uint8_t value, std::uint32_t site) {
  if (monochrome_adapter_write(port, value)) return;
  // The device's write reports nothing back, so this access is logged even when a device took it,
  // unlike a read that the device answered.
  if (g_unmodelled_port_device != nullptr) g_unmodelled_port_device->write(port, value);
  rt_log_port_first_use(port, site, PortDirection::out);
}

std::uint8_t answer_port(std::uint16_t port, std::uint32_t site) {
  switch (port) {
    case kKeyboardData: return current_scan_code();
    case kSystemControl: return kSystemControlAnswer;
    case kKeyboardStatus: return kKeyboardStatusAnswer;
    case kDacData: return dac_read_component();
    case kInputStatus:
      // The flip comes before the answer: starting from 0, successive reads give 0x09, 0x00, 0x09.
      g_input_status ^= kInputStatusToggle;
      return g_input_status;
    default: return answer_unmodelled_port(port, site);
  }
}

void take_port_byte(std::uint16_t port, std::uint8_t value, std::uint32_t site) {
  switch (port) {
    case kPicMasterCommand:
    case kPicMasterMask:
    case kPicSlaveCommand:
    case kPicSlaveMask: return;  // acknowledges and masks change nothing here
    case kPitMode: pit_write_mode(value); return;
    case kPitChannel0: pit_write_channel0(value); return;
    case kDacReadIndex: dac_select_read_entry(value); return;
    case kDacWriteIndex: dac_select_write_entry(value); return;
    case kDacData: dac_write_component(value); return;
    default: take_unmodelled_port_byte(port, value, site); return;
  }
}

void observe(PortDirection direction, std::uint16_t port, std::uint8_t value) {
  if (g_port_access_observer != nullptr) g_port_access_observer({direction, port, value});
}

}  // namespace

void set_port_access_observer(PortAccessObserver observer) { g_port_access_observer = observer; }

// Only the pointer is kept, so the device must outlive its attachment; pass null before destroying
// it.
void set_unmodelled_port_device(UnmodelledPortDevice* device) { g_unmodelled_port_device = device; }

bool PortUseLog::should_log(std::uint32_t key) {
  const auto remembered = keys_.begin() + static_cast<std::ptrdiff_t>(count_);
  // The search stops at count_ because the unused slots hold 0, which is also the key of a read
  // from port 0.
  if (std::find(keys_.begin(), remembered, key) != remembered) return false;
  if (count_ < keys_.size()) keys_[count_++] = key;
  return true;
}

std::uint8_t rt_port_in_byte(std::uint16_t port, std::uint32_t site) {
  const std::uint8_t value = answer_port(port, site);
  observe(PortDirection::in, port, value);
  return value;
}

std::uint32_t rt_port_in_wide(std::uint16_t port, std::uint32_t site) {
  // The log key leaves out the width, so a wide read and a byte read of one port share a single
  // first use.
  rt_log_port_first_use(port, site, PortDirection::in);
  return 0xFFFFFFFF;
}

void rt_port_out_byte(std::uint16_t port, std::uint8_t value, std::uint32_t site) {
  take_port_byte(port, value, site);
  observe(PortDirection::out, port, value);
}

void rt_port_out_word(std::uint16_t port, std::uint16_t value, std::uint32_t site) {
  // Low byte first suits an index port followed by its data port: 0x1234 to 0x3C8 selects DAC
  // entry 0x34, then writes 0x12 to 0x3C9. The observer sees two accesses.
  rt_port_out_byte(port, static_cast<std::uint8_t>(value), site);
  rt_port_out_byte(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8),
                   site);
}

void rt_port_out_dword(std::uint16_t port, std::uint32_t /*value*/, std::uint32_t site) {
  rt_log_port_first_use(port, site, PortDirection::out);
}

void rt_log_port_first_use(std::uint16_t port, std::uint32_t site, PortDirection direction) {
  // Doubling the port frees the lowest bit for the direction: port 0x3DA gives 0x7B4 for a read
  // and 0x7B5 for a write, so the two are logged separately.
  const std::uint32_t key = std::uint32_t{port} * 2 + static_cast<std::uint32_t>(direction);
  if (!g_port_use_log.should_log(key)) return;
  rt_log_printf("port %s %04x first used at %08x\n",
                direction == PortDirection::in ? "in" : "out", port, site);
}

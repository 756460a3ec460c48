// The I/O ports that game code reads and writes: the interrupt controllers,
// the timer, the keyboard controller, the VGA DAC and the input status
// register, and the monochrome adapter's CRT controller while one is present
// (runtime/machine/monochrome_adapter.h). Any other port reads as all ones
// and is logged on its first use.
// Ports are 16 bits wide; `site` is the guest address of the instruction and
// only named in the log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The ports of the PC's chips that game code reaches.
inline constexpr std::uint16_t kPicMasterCommand = 0x20;
inline constexpr std::uint16_t kPicMasterMask = 0x21;
inline constexpr std::uint16_t kPitChannel0 = 0x40;
inline constexpr std::uint16_t kPitMode = 0x43;
inline constexpr std::uint16_t kKeyboardData = 0x60;
inline constexpr std::uint16_t kSystemControl = 0x61;
inline constexpr std::uint16_t kKeyboardStatus = 0x64;
inline constexpr std::uint16_t kPicSlaveCommand = 0xA0;
inline constexpr std::uint16_t kPicSlaveMask = 0xA1;
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kInputStatus = 0x3DA;

enum class PortDirection : unsigned { in = 0, out = 1 };

std::uint8_t rt_port_in_byte(std::uint16_t port, std::uint32_t site);

// IN of a word or a double word: all ones (the caller keeps the width it reads).
std::uint32_t rt_port_in_wide(std::uint16_t port, std::uint32_t site);

void rt_port_out_byte(std::uint16_t port, std::uint8_t value, std::uint32_t site);

// The low byte to `port`, then the high byte to `port` + 1.
void rt_port_out_word(std::uint16_t port, std::uint16_t value, std::uint32_t site);

// No port takes double words: only logged.
void rt_port_out_dword(std::uint16_t port, std::uint32_t value, std::uint32_t site);

// A byte that game code wrote to a port or read from it.
struct PortAccess {
  PortDirection direction;
  std::uint16_t port;
  std::uint8_t value;  // written, or answered
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};
using PortAccessObserver = void (*)(const PortAccess& access);

// Hands every byte access from now on to `observer` (null: none), after the
// port took or answered it; tests follow a routine's port traffic with it.
void set_port_access_observer(PortAccessObserver observer);

// A device on the ports that the machine does not model, which tests attach
// to stand in for hardware the runtime lacks: it takes the bytes written to
// such a port and may answer its reads. A read that it leaves unanswered
// (nullopt), and every access while no device is attached, goes the
// machine's own way: all ones, the first use logged.
class UnmodelledPortDevice {
 public:
  virtual ~UnmodelledPortDevice() = default;
  virtual std::optional<std::uint8_t> read(std::uint16_t port) = 0;
  virtual void write(std::uint16_t port, std::uint8_t value) = 0;
};

// Attaches `device` (null: none) until another call changes it.
void set_unmodelled_port_device(UnmodelledPortDevice* device);

void rt_log_port_first_use(std::uint16_t port, std::uint32_t site, PortDirection direction);

// Which uses of unemulated ports were logged. It remembers up to 64 keys
// (port x 2 + direction); once full, a key it does not hold is logged on
// every use.
class PortUseLog {
 public:
  // True when this use of `key` is to be logged.
  bool should_log(std::uint32_t key);

 private:
  std::array<std::uint32_t, 64> keys_{};
  std::size_t count_ = 0;
};

/*
 * Builds the VBE answers as 256-byte arrays on the host and copies each into guest memory in one
 * piece. BlockWriter places fields by their byte offset, and a field that is not written stays
 * zero. The controller block holds only pointers to the OEM text and the mode list, so both are
 * written along with it. The list and the lookup walk the same kVesaModes, so each mode listed can
 * also be found.
 */
#include "runtime/machine/video_bios_blocks.h"

#include <string_view>

#include "runtime/machine/guest_memory.h"

namespace {

using VesaBlock = std::array<std::uint8_t, 256>;

constexpr std::uint32_t kVesaOemText = 0x500;  // 16 bytes, NUL-filled
// Both addresses are multiples of 16, as put_far_pointer needs. Ten modes and the end mark take 22
// bytes from here.
constexpr std::uint32_t kVesaModeList = 0x540;
constexpr std::string_view kOemText = "Korvel Video";
constexpr std::uint16_t kModeListEnd = 0xFFFF;

class BlockWriter {
 public:
  explicit BlockWriter(VesaBlock& block) : block_(block) {}

  void put8(std::size_t offset, std::uint8_t value) { block_[offset] = value; }
  // Low byte first, as the guest reads it, whatever the host's byte order.
  void put16(std::size_t offset, std::uint16_t value) {
    put8(offset, static_cast<std::uint8_t>(value));
    put8(offset + 1, static_cast<std::uint8_t>(value >> 8));
  }
  // A real-mode far pointer to `address`, a paragraph start: offset 0, then
  // the segment.
  void put_far_pointer(std::size_t offset, std::uint32_t address) {
    put16(offset, 0);
    // 0x540 becomes 0054:0000. The low four bits of an address would be lost.
    put16(offset + 2, static_cast<std::uint16_t>(address >> 4));
  }

 private:
  VesaBlock& block_;
};

struct ColourMasks {
  std::array<std::uint8_t, 8> size_and_position;  // red, green, blue, reserved
};

ColourMasks colour_masks(int bits) {
  switch (bits) {
    // Each pair is a width in bits and the lowest bit: red has 5 bits from bit 10, and the one
    // reserved bit is bit 15.
    case 15: return {{5, 10, 5, 5, 5, 0, 1, 15}};
    case 16: return {{5, 11, 6, 5, 5, 0, 0, 0}};
    default: return {};
  }
}

VesaBlock vbe_info_block() {
  VesaBlock block{};
  BlockWriter out(block);
  for (std::size_t i = 0; i < 4; ++i) out.put8(i, static_cast<std::uint8_t>("VESA"[i]));
  out.put16(4, 0x0102);
  out.put_far_pointer(6, kVesaOemText);
  out.put_far_pointer(14, kVesaModeList);
  // Video memory is counted in units of 64 KB.
  out.put16(18, kLinearFrameBufferSize / 0x10000);
  return block;
}

VesaBlock vbe_mode_info_block(const VesaMode& mode) {
  const bool eight_bit = mode.bits == 8;
  const int bytes_per_pixel = eight_bit ? 1 : 2;
  const int frame_bytes = bytes_per_pixel * mode.width * mode.height;
  VesaBlock block{};
  BlockWriter out(block);
  out.put16(0, 0x001B);  // supported, extended information, colour, graphics
  out.put8(2, 0x07);     // window A: present, readable, writable
  // Has to agree with kVgaWindowSize: rt_vesa_set_bank moves the window in steps of 64 KB, and a
  // game works out its bank numbers from this granularity.
  out.put16(4, 64);      // granularity and size of the window in KB
  out.put16(6, 64);
  out.put16(8, 0xA000);
  out.put16(16, static_cast<std::uint16_t>(mode.width * bytes_per_pixel));
  out.put16(18, static_cast<std::uint16_t>(mode.width));
  out.put16(20, static_cast<std::uint16_t>(mode.height));
  out.put8(22, 8);  // character cell
  out.put8(23, 16);
  out.put8(24, 1);  // planes
  // 15-bit modes report 16 as well, the size of a pixel in memory; the masks below tell 5:5:5 from
  // 5:6:5.
  out.put8(25, eight_bit ? 8 : 16);
  out.put8(26, 1);                  // banks
  out.put8(27, eight_bit ? 4 : 6);  // packed pixel or direct colour
  // The field counts the pages beyond the first, hence the -1. A frame of 640x480 in 16 bits takes
  // 614400 bytes; the buffer must hold at least one frame of every mode.
  out.put8(29, static_cast<std::uint8_t>(kLinearFrameBufferSize / frame_bytes - 1));
  out.put8(30, 1);
  const ColourMasks masks = colour_masks(mode.bits);
  for (std::size_t i = 0; i < masks.size_and_position.size(); ++i) {
    out.put8(31 + i, masks.size_and_position[i]);
  }
  return block;
}

void write_oem_text_and_mode_list() {
  std::array<char, 16> text{};
  // The copy adds no terminator. The NULs come from the zeroed array, so the text may have at most
  // 15 characters.
  kOemText.copy(text.data(), kOemText.size());
  guest_copy_in(kVesaOemText, text.data(), text.size());
  std::uint32_t at = kVesaModeList;
  for (const VesaMode& mode : kVesaModes) {
    wr16(at, mode.number);
    at += 2;
  }
  wr16(at, kModeListEnd);
}

}  // namespace

const VesaMode* find_vesa_mode(std::uint16_t number) {
  for (const VesaMode& mode : kVesaModes) {
    // The pointer leads into the constant table and stays valid for the whole run.
    if (mode.number == number) return &mode;
  }
  return nullptr;
}

void write_vbe_controller_information(std::uint32_t address) {
  const VesaBlock block = vbe_info_block();
  guest_copy_in(address, block.data(), block.size());
  write_oem_text_and_mode_list();
}

void write_vbe_mode_information(std::uint32_t address, const VesaMode& mode) {
  const VesaBlock block = vbe_mode_info_block(mode);
  guest_copy_in(address, block.data(), block.size());
}

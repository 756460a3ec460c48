/*
 * Prepares guest memory for the synthetic executable, hands out space for made-up data and finally
 * copies the memory into LE objects. open_guest_image comes first, since the writers need
 * committed memory, and guest_image_executable last, since it takes the bytes as they stand. One
 * cursor, shared by reserve_made_up and add_text, marks the next free address.
 */
#include "tools/synthetic_install/guest_image.h"

#include <stdexcept>

#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPageSize = 0x1000;
// LE relocation bases below this are moved up by it when loaded.
constexpr std::uint32_t kLowBaseOffset = 0x400000;

std::uint32_t g_next_made_up = kMadeUpData;

// Trailing zeros are dropped from the pages but stay in virtual_size. If the last non-zero byte is
// at base + 0x1234, two whole pages are stored; an all-zero range stores none.
LeObject object_of(std::uint32_t base, std::uint32_t end, std::uint32_t flags) {
  std::uint32_t used = end;
  while (used > base && rd8(used - 1) == 0) --used;
  LeObject object{.virtual_size = end - base,
                  .relocation_base = base - kLowBaseOffset,
                  .flags = flags,
                  .pages = {}};
  for (std::uint32_t page = base; page < used; page += kPageSize) {
    LePage bytes;
    bytes.bytes.resize(kPageSize);
    guest_copy_out(bytes.bytes.data(), page, kPageSize);
    object.pages.push_back(std::move(bytes));
  }
  return object;
}

}  // namespace

void open_guest_image() {
  if (!guest_memory_reserve() || !guest_commit_range(kCodeBase, kDataEnd - kCodeBase))
    throw std::runtime_error("cannot reserve guest memory for the image");
  g_next_made_up = kMadeUpData;
}

void put_text(std::uint32_t address, std::string_view text) {
  guest_copy_in(address, text.data(), text.size());
  wr8(address + static_cast<std::uint32_t>(text.size()), 0);
}

void put_texts(std::span<const DataText> texts) {
  for (const DataText& text : texts) put_text(text.address, text.text);
}

std::uint32_t reserve_made_up(std::uint32_t size) {
  const std::uint32_t address = g_next_made_up;
  // Rounds up to a multiple of 4: 5 bytes at 0x664000 move the cursor to 0x664008. The cursor
  // moves before the check, so a failed request leaves it past the end.
  g_next_made_up = (g_next_made_up + size + 3) & ~3u;
  if (g_next_made_up > kMadeUpDataEnd) throw std::length_error("the made-up data is full");
  return address;
}

std::uint32_t add_text(std::string_view text) {
  const std::uint32_t address = reserve_made_up(static_cast<std::uint32_t>(text.size()) + 1);
  put_text(address, text);
  return address;
}

LeExecutable guest_image_executable() {
  LeExecutable exe;
  exe.page_size = kPageSize;
  exe.objects.push_back(
      object_of(kCodeBase, kDataBase, kLeObjectReadable | kLeObjectExecutable));
  exe.objects.push_back(object_of(kDataBase, kDataEnd, kLeObjectReadable | kLeObjectWritable));
  // Object numbers count from 1 in the order pushed above, and eip and esp are offsets into their
  // objects: 0xD9000 and 0x210000.
  exe.eip_object = 1;
  exe.eip = kProgramEntry - kCodeBase;
  exe.esp_object = 2;
  exe.esp = kStackTop - kDataBase;
  return exe;
}

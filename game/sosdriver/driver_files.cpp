/*
 * Loads driver images out of the driver file into locked DPMI memory and releases them again by
 * slot. Both loaders describe their image in a request; the file is opened, walked to the first
 * matching entry, and that image is read into a new block reachable through a data selector and a
 * code alias. The pointers and handle go where the caller directs, whereas the unloaders read the
 * slot tables, so those tables must hold the loader's results by then. Sizes and the device loaded
 * flag are written only after a successful load.
 */
#include "game/sosdriver/driver_files.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "game/sosdriver/dpmi_services.h"
#include "game/sosdriver/driver_file_walk.h"
#include "game/sosdriver/library_registers.h"
#include "game/sosdriver/machine_services.h"
#include "game/sosdriver/sample_table.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSosNoFile = 0xFFFFFFFF;

// What a loader wants of an entry, and how much room the image gets.
struct SosImageRequest {
  std::uint32_t device_id;
  std::uint8_t kind;
  // Added to both the allocation and the read, so the block's real size is the image size plus
  // this.
  std::uint32_t spare_bytes;
  SosFarPointer code_out;
  SosFarPointer data_out;
  std::uint32_t handle_out;
};

struct SosLoadedImage {
  // The image size from the entry, without spare bytes; a caller that asked for spare must add it
  // again.
  std::uint32_t image_size;
  std::uint32_t device_id;
};

std::uint32_t sos_slot_word(std::uint32_t table, std::uint32_t slot) { return table + slot * 4; }
// Far pointers are packed six bytes apart, so slot 2 of the device data table lies at 0x58697C +
// 12 = 0x586988.
std::uint32_t sos_slot_pointer(std::uint32_t table, std::uint32_t slot) {
  return table + slot * kSosFarPointerBytes;
}

// The DPMI calls answer the offset as their result and the selector in the emulated edx, so this
// must run before anything else changes edx.
SosFarPointer answered_sos_far_pointer(std::uint32_t offset) {
  return {offset, low_word(g_cpu.edx)};
}

// The out pair is itself a guest far pointer; only the low 16 bits of its selector argument count.
void store_sos_far_pointer(SosFarPointer out, SosFarPointer value) {
  write_sos_far_pointer(follow_sos_far_pointer(low_word(out.selector), out.offset), value);
}

// Allocates, aliases, locks and reads the image at the file's position.
// False when the host has no block for it.
bool read_sos_image(std::uint32_t file, const SosImageRequest& request, std::uint32_t size) {
  const SosFarPointer data =
      answered_sos_far_pointer(game_call<GameFn::dpmi_alloc_block>(size, request.handle_out));
  // A zero selector means the allocation failed. Leaving here keeps both out pointers untouched.
  if (low_word(data.selector) == 0) return false;
  const SosFarPointer code =
      answered_sos_far_pointer(game_call<GameFn::dpmi_code_alias>(data.offset, data.selector));
  game_call<GameFn::dpmi_lock_far>(data.offset, data.selector, size);
  const GuestFrame bytes_read(4);
  // Turns the far pointer into an offset from the data segment's base for the read. Unsigned
  // wraparound is harmless: adding the base back gives the same linear address.
  const std::uint32_t block = sos_far_linear(data) - g_cpu.ds_base;
  game_call<GameFn::dos_read>(file, block, std::min(size, sos_block_bytes(size)),
                              bytes_read.address());
  store_sos_far_pointer(request.code_out, code);
  store_sos_far_pointer(request.data_out, data);
  return true;
}

// Searches the driver file for the first entry of the device id and kind
// and loads its image: 0, 10 when the file holds none or the host has no
// block for it, 15 when the file is damaged (an entry or image beyond its
// end, or an image size that does not move the position forward). Nothing is
// allocated before the image is known to lie within the file.
std::uint32_t load_sos_image(std::uint32_t file, const SosImageRequest& request,
                             SosLoadedImage& loaded) {
  const SosDriverFileHeader header(kSosDriverHeaderBuffer);
  if (game_call<GameFn::read>(file, kSosDriverHeaderBuffer, kSosDriverHeaderBytes) !=
      kSosDriverHeaderBytes)
    return kSosDriverFileUnusable;
  // The header holds the index of the last entry, not a count, so 0 still means one entry. The
  // 64-bit index lets the loop end even when the field is 0xFFFFFFFF.
  const std::uint64_t last = header.last_entry().get();
  const SosDriverFileEntry entry(kSosDriverEntryBuffer);
  SosDriverFileWalk walk(file);
  std::uint32_t position = kSosDriverHeaderBytes;
  for (std::uint64_t index = 0; index <= last; ++index) {
    if (!walk.read_entry(position, kSosDriverEntryBuffer, entry)) return kSosDriverFileUnusable;
    const std::uint32_t image_size = entry.image_size().get();
    // Kind is a set of flags, so an entry with both 0x80 and 0x40 set satisfies either loader,
    // provided the id matches too.
    if (entry.device_id().get() == request.device_id && (entry.kind().get() & request.kind) != 0) {
      // The sum cannot wrap: read_entry has bounded the image by a file length that fits a signed
      // 32-bit value. With spare bytes, the read runs on past the image into whatever follows it
      // in the file.
      if (!read_sos_image(file, request, image_size + request.spare_bytes))
        return kSosDriverNotLoaded;
      loaded = {image_size, request.device_id};
      return 0;
    }
    if (!walk.skip_image()) return kSosDriverFileUnusable;
    // Entries sit back to back: after the header at 44, a first image of 1000 bytes puts the
    // second entry at 44 + 48 + 1000 = 1092.
    position = walk.image_end();
  }
  return kSosDriverNotLoaded;
}

// Opens the driver file, loads the image and closes the file; 0 with the
// image, or the loader's error.
std::uint32_t load_sos_driver_file(const SosImageRequest& request, SosLoadedImage& loaded) {
  const std::uint32_t path = build_sos_driver_path(kSosDriverPathPrefix, kSosDriverFileName);
  const std::uint32_t file = game_call<GameFn::open>(path, kOpenBinary);
  if (file == kSosNoFile) return kSosDriverFileUnusable;
  // Every outcome of the search comes back through this result, so the file is closed on failure
  // as well as success.
  const std::uint32_t result = load_sos_image(file, request, loaded);
  game_call<GameFn::close>(file);
  return result;
}

bool sos_device_loaded(std::uint32_t slot) {
  return rd32(sos_slot_word(kSosDeviceLoaded, slot)) != 0;
}

// Unlocks and frees a slot's block and both selectors.
void release_sos_image(std::uint32_t data_table, std::uint32_t code_table, std::uint32_t size_table,
                       std::uint32_t handle_table, std::uint32_t slot) {
  const SosFarPointer data = read_sos_far_pointer(sos_slot_pointer(data_table, slot));
  // Unlocking needs the block still allocated, so it precedes the free, and it takes the same size
  // that was locked. The code alias is a selector of its own and is freed separately.
  game_call<GameFn::dpmi_unlock_far>(data.offset, data.selector,
                                     rd32(sos_slot_word(size_table, slot)));
  game_call<GameFn::dpmi_free_block>(data.offset, data.selector,
                                     rd32(sos_slot_word(handle_table, slot)));
  game_call<GameFn::dpmi_free_selector>(
      read_sos_far_pointer(sos_slot_pointer(code_table, slot)).selector);
}

}  // namespace

std::uint32_t build_sos_driver_path(std::uint32_t directory, std::uint32_t file_name) {
  copy_guest_text_bounded(kSosDriverNameBuffer, directory, kSosDriverNameBytes);
  std::uint32_t length = 0;
  while (rd8(kSosDriverNameBuffer + length) != 0) ++length;
  // The file name gets only the room the directory left: a directory of 10 characters leaves 245
  // of the 255 bytes.
  copy_guest_text_bounded(kSosDriverNameBuffer + length, file_name, kSosDriverNameBytes - length);
  return kSosDriverNameBuffer;
}

std::uint32_t sos_load_driver(std::uint32_t device_id, std::uint32_t slot,
                              std::uint32_t code_offset, std::uint32_t code_selector,
                              std::uint32_t data_offset, std::uint32_t data_selector,
                              std::uint32_t handle) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // The range check comes first because the loaded flag is read from a table of five. A taken slot
  // is reported before a bad device id.
  if (slot >= kSosDriverSlots) return kSosDriverNotLoaded;
  if (sos_device_loaded(slot)) return kSosDriverSlotTaken;
  if (device_id < kSosFirstDeviceId || device_id > kSosLastDeviceId) return kSosDriverBadDevice;
  SosLoadedImage loaded{};
  const std::uint32_t result = load_sos_driver_file({device_id,
                                                     kSosDeviceImage,
                                                     0,
                                                     {code_offset, code_selector},
                                                     {data_offset, data_selector},
                                                     handle},
                                                    loaded);
  // No table has been written yet, so a failed load leaves the slot free for another try.
  if (result != 0) return result;
  wr32(sos_slot_word(kSosDeviceImageSizes, slot), loaded.image_size);
  wr32(sos_slot_word(kSosDeviceIds, slot), loaded.device_id);
  wr32(sos_slot_word(kSosDeviceLoaded, slot), 1);
  return 0;
}

std::uint32_t sos_unload_driver(std::uint32_t slot) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  if (slot >= kSosDriverSlots || !sos_device_loaded(slot)) return kSosDriverNotLoaded;
  // With the flag cleared, a second unload of the slot answers 10 instead of freeing the block
  // twice.
  wr32(sos_slot_word(kSosDeviceLoaded, slot), 0);
  release_sos_image(kSosDeviceDataPointers, kSosDeviceCodePointers, kSosDeviceImageSizes,
                    kSosDeviceHandles, slot);
  return 0;
}

std::uint32_t sos_load_aux_driver(std::uint32_t device_id, std::uint32_t slot,
                                  std::uint32_t code_offset, std::uint32_t code_selector,
                                  std::uint32_t data_offset, std::uint32_t data_selector,
                                  std::uint32_t handle) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // Unlike the device loader, this has no flag to tell whether the slot is in use; keeping track
  // of that is up to the caller.
  if (slot >= kSosDriverSlots) return kSosDriverNotLoaded;
  if (device_id < kSosFirstAuxiliaryId || device_id > kSosLastAuxiliaryId)
    return kSosDriverBadDevice;
  SosLoadedImage loaded{};
  const std::uint32_t result = load_sos_driver_file({device_id,
                                                     kSosAuxiliaryImage,
                                                     kSosAuxiliarySpare,
                                                     {code_offset, code_selector},
                                                     {data_offset, data_selector},
                                                     handle},
                                                    loaded);
  if (result != 0) return result;
  // Stores the whole block's size, since unloading unlocks by this value: an image of 1000 bytes
  // is recorded as 17384.
  wr32(sos_slot_word(kSosAuxiliaryBlockSizes, slot), loaded.image_size + kSosAuxiliarySpare);
  return 0;
}

std::uint32_t sos_unload_aux_driver(std::uint32_t slot) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  if (slot >= kSosDriverSlots) return kSosDriverNotLoaded;
  // Releases whatever the tables hold for the slot, so each call must be paired with one
  // successful load.
  release_sos_image(kSosAuxiliaryDataPointers, kSosAuxiliaryCodePointers, kSosAuxiliaryBlockSizes,
                    kSosAuxiliaryHandles, slot);
  return 0;
}

std::uint32_t sos_return_zero() { return 0; }

std::uint32_t sos_count_active_samples(std::uint32_t driver) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  std::uint32_t count = 0;
  for (std::uint32_t sample = 0; sample < kSosSamplesPerDriver; ++sample) {
    // A driver or sample outside the table yields no record and is passed over, which is how a bad
    // driver number counts as 0.
    const std::optional<SosSampleSlot> record = sos_sample_slot(driver, sample);
    if (record && (record->flags().get() & kSosSampleInUse) != 0) ++count;
  }
  return count;
}

std::uint32_t sos_set_driver_value(std::uint32_t slot, std::uint32_t value) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // A slot number out of range answers 1 just as a free slot does, and is caught before the flag
  // table is read.
  if (slot >= kSosDriverSlots || !sos_device_loaded(slot)) return 1;
  wr32(sos_slot_word(kSosDeviceValues, slot), value);
  return 0;
}

/*
 * Searches the detection file for device images and runs them to find hardware and its settings.
 * Opening sets up one shared block; a search then reads an image into it, takes its capability
 * record, hands over the environment values and calls its detect entry. A hit leaves the image in
 * the block and records the caller's capability record and the entry's file position. The settings
 * routines call whatever image the block holds, so a device has to be found or loaded first. The
 * file position is state too: the walks move from entry to entry by relative seeks.
 */
#include "game/sosdriver/hardware_detection.h"

#include <algorithm>
#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "game/sosdriver/driver_calls.h"
#include "game/sosdriver/driver_file_walk.h"
#include "game/sosdriver/driver_files.h"
#include "game/sosdriver/library_registers.h"
#include "game/sosdriver/machine_services.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The C library's -1 for a failed open, seen as an unsigned value.
constexpr std::uint32_t kSosDetectNoFile = 0xFFFFFFFF;
constexpr std::uint32_t kSosDmaListEnd = 0xFFFF;
// A name or channel list lies in the image block, so it cannot hold more.
constexpr std::uint32_t kSosDetectListLimit = kSosDetectBlockBytes / 2;
// This mask and the next have the same value but test different bytes of the capability record, 60
// and 61.
constexpr std::uint8_t kSosCapsAnyIrq = 0x01;
constexpr std::uint8_t kSosCapsWantsEnvironment = 0x01;

SosFarPointer sos_detect_code() { return read_sos_far_pointer(kSosDetectCodePointer); }
SosFarPointer sos_detect_data() { return read_sos_far_pointer(kSosDetectDataPointer); }

std::uint32_t sos_detect_file() { return kSosDetectFile.get(); }
// A seek by 0 from the current place moves nothing and answers the offset.
std::uint32_t sos_detect_position() {
  return game_call<GameFn::lseek>(sos_detect_file(), 0u, kSeekCurrent);
}

// Reads the shared record, so it speaks for the image whose capabilities a find routine last
// stored there.
bool sos_detect_any_irq() { return (rd8(kSosDetectCaps + 60) & kSosCapsAnyIrq) != 0; }
// Without the capability bit, 2 and 15 pass while 1 and 16 are refused; with it, any number
// passes.
bool sos_detect_irq_usable(std::uint32_t irq) {
  return sos_detect_any_irq() || (irq >= 2 && irq <= 15);
}

// Leaves the header fresh in its buffer and the file just past it, where the walk over the entries
// begins.
void rewind_sos_detect_file() {
  game_call<GameFn::lseek>(sos_detect_file(), 0u, kSeekSet);
  game_call<GameFn::read>(sos_detect_file(), kSosDetectHeaderBuffer, kSosDriverHeaderBytes);
}

void skip_sos_detect_bytes(std::uint32_t count) {
  if (count != 0) game_call<GameFn::lseek>(sos_detect_file(), count, kSeekCurrent);
}

// Reads an image into the block; what does not fit the block is passed over.
void read_sos_detect_image(std::uint32_t image_size) {
  // Whatever the size, the file ends up past the whole image: for 6000 bytes, 4096 are read and
  // 1904 skipped. The callers count on this to find the next entry there.
  const SosFarPointer data = sos_detect_data();
  std::uint32_t moved = 0;
  // With no block selector nothing is read, and the skip below passes over the full image.
  if (low_word(data.selector) != 0) {
    moved = std::min(image_size, kSosDetectBlockBytes);
    const GuestFrame bytes_read(4);
    // The read takes an offset in the data segment, so the block's linear address is made relative
    // to the DS base.
    game_call<GameFn::dos_read>(sos_detect_file(), sos_far_linear(data) - g_cpu.ds_base, moved,
                                bytes_read.address());
  }
  skip_sos_detect_bytes(image_size - moved);
}

// The image in the block answers this call, so it has to be loaded before.
void get_sos_detect_caps(SosFarPointer to) {
  const SosFarPointer code = sos_detect_code();
  const SosFarPointer data = sos_detect_data();
  game_call<GameFn::sos_driver_get_caps>(code.offset, code.selector, data.offset, data.selector,
                                         to.offset, to.selector);
}

// Hands the image the values of the environment variables it names, when
// its capability record asks for them.
void set_up_sos_detect_environment() {
  // The flag is read from the shared record, so get_sos_detect_caps must have filled that record
  // for this same image first.
  if ((rd8(kSosDetectCaps + 61) & kSosCapsWantsEnvironment) == 0) return;
  const SosFarPointer code = sos_detect_code();
  const SosFarPointer data = sos_detect_data();
  game_call<GameFn::sos_driver_get_env_tables>(code.offset, code.selector, data.offset,
                                               data.selector);
  // The image ends its list with a null name; the limit of 2048 stops the loop if none comes.
  for (std::uint32_t i = 0; i < kSosDetectListLimit; ++i) {
    const std::uint32_t name = game_call<GameFn::sos_driver_env_name>(i);
    if (name == 0) return;
    // A variable that is not set is handed over as well, as getenv's null.
    game_call<GameFn::sos_driver_set_env_value>(i, game_call<GameFn::getenv>(name));
  }
}

// Answers 0 when the image finds no hardware; any other value is passed on to the caller as the
// result.
std::uint32_t call_sos_detect() {
  const SosFarPointer code = sos_detect_code();
  const SosFarPointer data = sos_detect_data();
  return game_call<GameFn::sos_driver_detect>(code.offset, code.selector, data.offset,
                                              data.selector);
}

// Records the found device: its capability record in the caller's, the
// caller's record and the entry's position kept for the settings.
void keep_sos_detected_device(SosFarPointer caps, std::uint32_t position) {
  get_sos_detect_caps(caps);
  // Only the pointer is kept, not a copy. The caller's record must stay in place and unchanged
  // until sos_detect_get_settings has read the channel list pointer from it.
  write_sos_far_pointer(kSosDetectCallerCaps, caps);
  kSosDetectEntryPosition.set(position);
}

// The position of the entry of the device id's image, read into the block;
// none when the file has no such image.
std::optional<std::uint32_t> load_sos_detect_image_of(std::uint32_t device_id) {
  rewind_sos_detect_file();
  // The header holds the last index, not a count: 4 means five entries. The 64-bit type lets the
  // loop end even for 0xFFFFFFFF, which a 32-bit index could never exceed.
  const std::uint64_t last = rd32(kSosDetectHeaderBuffer + 32);
  const SosDriverFileEntry entry(kSosDetectEntryBuffer);
  SosDriverFileWalk walk(sos_detect_file());
  for (std::uint64_t index = 0; index <= last; ++index) {
    // Taken before the entry is read, so it names the start of the entry and not of its image.
    const std::uint32_t position = sos_detect_position();
    if (!walk.read_entry(position, kSosDetectEntryBuffer, entry)) return std::nullopt;
    // The id alone is not enough: an entry with the same id but without the image bit is passed
    // over.
    if (entry.device_id().get() == device_id && (entry.kind().get() & kSosDeviceImage) != 0) {
      read_sos_detect_image(entry.image_size().get());
      return position;
    }
    skip_sos_detect_bytes(entry.image_size().get());
  }
  return std::nullopt;
}

// The pointer is tested before the id, so a null pointer with a bad id answers
// kSosDetectNullPointer.
std::optional<std::uint32_t> sos_detect_refusal(std::uint32_t device_id, SosFarPointer caps) {
  if (is_null_sos_far_pointer(caps)) return kSosDetectNullPointer;
  if (device_id < kSosFirstDeviceId || device_id > kSosLastDeviceId) return kSosDriverBadDevice;
  return std::nullopt;
}

// Goes on over the file from the search index and the file position to the
// next image that detects its hardware.
std::uint32_t continue_sos_detect_search(SosFarPointer caps, SosFarPointer result) {
  // The entry goes into a stack buffer here, so a search leaves kSosDetectEntryBuffer as it was.
  const GuestFrame buffer(kSosDriverEntryBytes);
  const SosDriverFileEntry entry(buffer.address() + g_cpu.ss_base);
  const std::uint64_t last = rd32(kSosDetectHeaderBuffer + 32);
  SosDriverFileWalk walk(sos_detect_file());
  for (; kSosDetectSearchIndex.get() <= last;
       kSosDetectSearchIndex.set(kSosDetectSearchIndex.get() + 1)) {
    const std::uint32_t position = sos_detect_position();
    // An entry that cannot be read ends the search with the same answer as reaching the end of the
    // file.
    if (!walk.read_entry(position, buffer.address(), entry)) break;
    if ((entry.kind().get() & kSosDeviceImage) == 0) {
      skip_sos_detect_bytes(entry.image_size().get());
      continue;
    }
    read_sos_detect_image(entry.image_size().get());
    // The order matters: the record tells whether the image wants environment values, and the
    // image must have them before it detects. The caller's own record stays untouched until there
    // is a hit.
    get_sos_detect_caps({kSosDetectCaps, g_cpu.ds});
    set_up_sos_detect_environment();
    const std::uint32_t detected = call_sos_detect();
    // On a miss the file already stands at the next entry, so the loop goes on without a seek.
    if (detected != 0) {
      keep_sos_detected_device(caps, position);
      wr32(sos_far_linear(result), detected);
      return 0;
    }
  }
  return kSosDetectNoImage;
}

// Switches the remapping of each channel in a list of 16-bit numbers: 1, 5, 0xFFFF switches
// channels 1 and 5. A list that starts with 0xFFFF switches none.
void set_sos_dma_remap(SosFarPointer list, bool on) {
  const std::uint32_t at = sos_far_linear(list);
  for (std::uint32_t i = 0; i < kSosDetectListLimit; ++i) {
    const std::uint16_t channel = rd16(at + 2 * i);
    if (channel == kSosDmaListEnd) return;
    if (on)
      game_call<GameFn::vds_enable_dma_remap>(std::uint32_t{channel});
    else
      game_call<GameFn::vds_disable_dma_remap>(std::uint32_t{channel});
  }
}

}  // namespace

std::uint32_t sos_detect_open(std::uint32_t path_offset, std::uint32_t path_selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // Tested before anything is touched, so a second open cannot replace the file and block in use.
  if (kSosDetectOpen.get() != 0) return kSosDetectAlreadyOpen;
  // A null path gives the bare file name; otherwise the name is joined to the path. Both forms end
  // up in the shared name buffer.
  if (is_null_sos_far_pointer({path_offset, path_selector}))
    copy_guest_text_bounded(kSosDriverNameBuffer, kSosDetectFileName, kSosDriverNameBytes);
  else
    build_sos_driver_path(g_cpu.ds_base + path_offset, kSosDetectFileName);
  const std::uint32_t file = game_call<GameFn::open>(kSosDriverNameBuffer, kOpenBinary);
  // The open flag is still 0 here, so the caller may try again.
  if (file == kSosDetectNoFile) return kSosDriverFileUnusable;
  kSosDetectFile.set(file);
  game_call<GameFn::read>(file, kSosDetectHeaderBuffer, kSosDriverHeaderBytes);
  const std::uint32_t data =
      game_call<GameFn::dpmi_alloc_block>(kSosDetectBlockBytes, kSosDetectHandle);
  // The selector comes back in edx, which the next call overwrites, so it is stored at once.
  write_sos_far_pointer(kSosDetectDataPointer, {data, g_cpu.edx});
  // A second selector for the same memory lets the image be run as code, while the data selector
  // serves for writing it.
  const std::uint32_t code = game_call<GameFn::dpmi_code_alias>(data, low_word(g_cpu.edx));
  write_sos_far_pointer(kSosDetectCodePointer, {code, g_cpu.edx});
  game_call<GameFn::lseek>(file, 0u, kSeekSet);
  kSosDetectOpen.set(1);
  kSosDetectOpenAfter.set(0);
  return 0;
}

// Clears the open flag, so a later sos_detect_open starts afresh. The code alias is a selector of
// its own and is freed apart from the block.
std::uint32_t sos_detect_close() {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  kSosDetectOpen.set(0);
  game_call<GameFn::close>(sos_detect_file());
  const SosFarPointer data = sos_detect_data();
  game_call<GameFn::dpmi_free_block>(data.offset, data.selector, rd32(kSosDetectHandle));
  game_call<GameFn::dpmi_free_selector>(sos_detect_code().selector);
  return 0;
}

std::uint32_t sos_detect_find_hardware(std::uint32_t device_id, std::uint32_t caps_offset,
                                       std::uint32_t caps_selector, std::uint32_t result_offset,
                                       std::uint32_t result_selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  const SosFarPointer caps{caps_offset, caps_selector};
  if (const std::optional<std::uint32_t> refused = sos_detect_refusal(device_id, caps))
    return *refused;
  const std::optional<std::uint32_t> position = load_sos_detect_image_of(device_id);
  if (!position) return kSosDetectNoImage;
  // The shared record comes first, since the environment step and later IRQ tests read it. The
  // caller's record and result are written only after the image has detected its hardware.
  get_sos_detect_caps({kSosDetectCaps, g_cpu.ds});
  set_up_sos_detect_environment();
  const std::uint32_t detected = call_sos_detect();
  if (detected == 0) return kSosDetectNotDetected;
  keep_sos_detected_device(caps, *position);
  wr32(sos_far_linear({result_offset, result_selector}), detected);
  return 0;
}

std::uint32_t sos_detect_get_caps(std::uint32_t device_id, std::uint32_t caps_offset,
                                  std::uint32_t caps_selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  const SosFarPointer caps{caps_offset, caps_selector};
  if (const std::optional<std::uint32_t> refused = sos_detect_refusal(device_id, caps))
    return *refused;
  const std::optional<std::uint32_t> position = load_sos_detect_image_of(device_id);
  if (!position) return kSosDetectNoImage;
  // No detection is run, yet the device is recorded as if found, so a later settings call works on
  // this image.
  keep_sos_detected_device(caps, *position);
  return 0;
}

std::uint32_t sos_detect_find_first(std::uint32_t caps_offset, std::uint32_t caps_selector,
                                    std::uint32_t result_offset, std::uint32_t result_selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  if (is_null_sos_far_pointer({caps_offset, caps_selector})) return kSosDetectNullPointer;
  // Index and file position must start together: index 0 belongs to the entry right after the
  // header.
  kSosDetectSearchIndex.set(0);
  rewind_sos_detect_file();
  return continue_sos_detect_search({caps_offset, caps_selector}, {result_offset, result_selector});
}

std::uint32_t sos_detect_find_next(std::uint32_t caps_offset, std::uint32_t caps_selector,
                                   std::uint32_t result_offset, std::uint32_t result_selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  if (is_null_sos_far_pointer({caps_offset, caps_selector})) return kSosDetectNullPointer;
  // Resumes where the file stands, without a rewind. Calls that move the file, such as
  // sos_detect_get_settings, change where the search goes on.
  return continue_sos_detect_search({caps_offset, caps_selector}, {result_offset, result_selector});
}

std::uint32_t sos_detect_get_settings(std::uint32_t settings_offset,
                                      std::uint32_t settings_selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  const SosFarPointer out{settings_offset, settings_selector};
  if (is_null_sos_far_pointer(out)) return kSosDetectNullPointer;
  // Puts the file back at the start of the found device's entry.
  game_call<GameFn::lseek>(sos_detect_file(), kSosDetectEntryPosition.get(), kSeekSet);
  // Offset 72 of the caller's capability record holds a far pointer to its DMA channel list.
  const SosFarPointer channels =
      read_sos_far_pointer(sos_far_linear(read_sos_far_pointer(kSosDetectCallerCaps)) + 72);
  // Remapping is off only while the image looks for its settings; the same list turns it on again
  // afterwards.
  set_sos_dma_remap(channels, false);
  const SosFarPointer code = sos_detect_code();
  const SosFarPointer data = sos_detect_data();
  game_call<GameFn::sos_driver_query_settings>(code.offset, code.selector, data.offset,
                                               data.selector);
  set_sos_dma_remap(channels, true);
  const SosDeviceSettings settings(sos_far_linear(out));
  // The query leaves its answers in the library's reply fields, from where they are copied out.
  settings.port().set(rd32(kSosReplyPort.address()));
  settings.irq().set(rd32(kSosReplyIrq.address()));
  settings.dma().set(rd32(kSosReplyDma.address()));
  settings.parameter().set(rd32(kSosReplyParameter.address()));
  return sos_detect_irq_usable(settings.irq().get()) ? 0 : kSosDetectBadIrq;
}

std::uint32_t sos_detect_verify_settings(std::uint32_t settings_offset,
                                         std::uint32_t settings_selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  const SosFarPointer in{settings_offset, settings_selector};
  if (is_null_sos_far_pointer(in)) return kSosDetectNullPointer;
  const SosDeviceSettings settings(sos_far_linear(in));
  // A refused IRQ returns before remapping is touched or the image is called.
  if (!sos_detect_irq_usable(settings.irq().get())) return kSosDetectBadIrq;
  // Read once, so the channel switched off is the one switched on again, even if the record
  // changes during the call.
  const std::uint32_t dma = settings.dma().get();
  game_call<GameFn::vds_disable_dma_remap>(dma);
  const SosFarPointer code = sos_detect_code();
  const SosFarPointer data = sos_detect_data();
  const std::uint32_t answer = game_call<GameFn::sos_driver_verify_settings>(
      code.offset, code.selector, settings.port().get(), settings.irq().get(), dma, data.offset,
      data.selector);
  game_call<GameFn::vds_enable_dma_remap>(dma);
  return answer;
}

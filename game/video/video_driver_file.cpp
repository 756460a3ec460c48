/*
 * Loads a VESA driver image from a file, checks it, places it in conventional memory and points
 * interrupt 10h at it. The image is first read whole into a heap block, where signature, version,
 * mode and any resident copy are judged. Only then is a DOS block allocated, the old vector saved,
 * the segment words patched and the image copied down. Harmless refusals return 0 and unusable
 * files end the program with a message. The saved vector is the state shared with
 * video_config_release, which puts it back.
 */
#include "game/video/video_driver_file.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "game/shell/guest_format.h"
#include "game/video/register_blocks.h"
#include "game/video/vesa_queries.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"

namespace {

// Texts of the data image.
constexpr std::uint32_t kNameSuffix = 0x501A18;
constexpr std::uint32_t kOpenMode = 0x501A24;
constexpr std::uint32_t kNoDriverImageMemoryMessage = 0x501A28;
constexpr std::uint32_t kBadSignatureMessage = 0x501A5C;
constexpr std::uint32_t kVersionFormat = 0x501A8C;
constexpr std::uint32_t kTooOldMessage = 0x501A94;
constexpr std::uint32_t kRejectedMessage = 0x501AC8;
constexpr std::uint32_t kNoDosMemoryMessage = 0x501B08;
constexpr std::uint32_t kListingTitle = 0x501B38;
constexpr std::uint32_t kListingVersionFormat = 0x501B7C;
constexpr std::uint32_t kListingInfoFormat = 0x501BA8;
constexpr std::uint32_t kListingSeparator = 0x501BAC;
constexpr std::uint32_t kListingFirstFormat = 0x501BB0;
constexpr std::uint32_t kListingSecondFormat = 0x501BC0;
constexpr std::array<std::uint32_t, 9> kRequirementLines = {
    0x50178C, 0x5017D8, 0x501824, 0x501870, 0x501898, 0x5018E4, 0x501934, 0x501980, 0x5019CC};

// The library's constants.
constexpr std::uint32_t kLibraryInfo = 0x568A2C;
// The cells for the major and minor version hold guest addresses: video_config_load reads one byte
// through each.
constexpr std::uint32_t kLibraryVersionMajor = 0x568A30;
constexpr std::uint32_t kLibraryVersionMinor = 0x568A34;
constexpr std::uint32_t kLibraryVersionExtra = 0x568A38;

// Room for the name, its suffix and the terminating 0.
constexpr std::uint32_t kNameBytes = 148;
constexpr std::uint32_t kImageSlack = 16;
constexpr std::uint32_t kDriverFileExitCode = 1;
constexpr std::uint32_t kVesaTwo = 0x200;
constexpr std::uint32_t kBiosTickOffset = 0x6C;  // in the BIOS data area
// The BIOS clock ticks about 18.2 times a second, so passing 34 ticks takes a little under two
// seconds.
constexpr std::uint32_t kListingTicks = 34;    // held until more have passed
constexpr std::uint32_t kDacBits = 6;
// Table entries are 4 bytes apart, and the load writes one segment word in each.
constexpr std::uint32_t kSegmentTableACount = 13;
constexpr std::uint32_t kSegmentTableBCount = 5;

// exit is not expected to come back; if it does, the run-time failure is reported against
// video_config_load.
[[noreturn]] void exit_with_failure() {
  game_call<GameFn::exit>(kDriverFileExitCode);
  rt_fail_noreturn_returned(guest_address_of(GameFn::video_config_load));
}

template <typename... Words>
[[noreturn]] void print_and_exit(std::uint32_t text, Words... words) {
  game_call<GameFn::printf>(text, words...);
  exit_with_failure();
}

// The bounds are inclusive: 0x10F and 0x130 are removed, 0x112 and 0x142 stay.
bool removable_mode(std::uint16_t mode) {
  return (mode >= 0x10D && mode <= 0x10F) || (mode >= 0x12D && mode <= 0x141) ||
         (mode >= 0x153 && mode <= 0x158);
}

// An image holds every field and ends its mode list before the segment
// words that the load patches, which would overwrite a later end.
bool image_is_whole(std::uint32_t image, std::uint32_t bytes) {
  // The length is tested first so that the reads of the list below stay within the bytes that were
  // read.
  if (bytes < VideoDriverField::kMinimumBytes) return false;
  for (std::uint32_t at = VideoDriverField::mode_list; at < VideoDriverField::mode_list_end;
       at += 2)
    if (rd16(image + at) == kDriverModeListEnd) return true;
  return false;
}

// A resident driver at least as new as the image.
bool resident_is_as_new(std::uint32_t resident, std::uint32_t image) {
  // The major and minor version stand at +225 and +226 of the resident driver's 242-byte record.
  const std::uint8_t resident_major = rd8(resident + 225);
  const std::uint8_t resident_minor = rd8(resident + 226);
  const std::uint8_t major = rd8(image + VideoDriverField::version_major);
  const std::uint8_t minor = rd8(image + VideoDriverField::version_minor);
  // The major version decides and the minor one breaks a tie. Against an image of 1.1, a resident
  // 1.1 or 2.0 is new enough and 1.0 is not.
  return !(resident_major < major || (resident_major == major && resident_minor < minor));
}

// Needs the DOS block allocated and the old vector saved, since it reads both from guest memory,
// and must run before the image is copied down, so that the DOS copy carries the patched words.
void patch_segments(std::uint32_t image) {
  using Field = VideoDriverField;
  const std::uint16_t segment = rd16(kLoadedImageSegment);
  wr32(image + Field::previous_vector, rd32(kPreviousVideoVector));
  // The stored word is divided by 64: 0x0400 becomes 0x0010.
  wr16(image + Field::shifted, static_cast<std::uint16_t>(rd16(image + Field::shift_source) >> 6));
  for (const std::uint32_t field : {Field::segment_c, Field::segment_a, Field::segment_b})
    wr16(image + field, segment);
  for (std::uint32_t i = 0; i < kSegmentTableACount; ++i)
    wr16(image + Field::segment_table_a + 4 * i, segment);
  for (std::uint32_t i = 0; i < kSegmentTableBCount; ++i)
    wr16(image + Field::segment_table_b + 4 * i, segment);
  wr16(image + Field::segment_d, segment);
}

// The library's banner and the image's texts, held until the BIOS clock has
// ticked more than kListingTicks times.
void show_listing(std::uint32_t image) {
  const std::uint32_t bios = game_call<GameFn::bios_data_selector>();
  // The tick count is taken before printing, so the time spent on output counts towards the wait.
  const std::uint32_t start = game_call<GameFn::far_peek32>(bios, kBiosTickOffset);
  game_call<GameFn::printf>(kListingTitle);
  game_call<GameFn::printf>(kListingVersionFormat, game_call<GameFn::video_lib_version_major>(),
                            game_call<GameFn::video_lib_version_minor>(),
                            game_call<GameFn::video_lib_version_extra>());
  game_call<GameFn::printf>(kListingInfoFormat, game_call<GameFn::video_lib_info>());
  game_call<GameFn::printf>(kListingSeparator);
  game_call<GameFn::printf>(kListingFirstFormat, image + VideoDriverField::first_text);
  game_call<GameFn::printf>(kListingSecondFormat, image + VideoDriverField::second_text);
  // The difference is unsigned. When the BIOS clock restarts at midnight, the smaller count wraps
  // to a huge difference and the wait ends instead of hanging.
  while (game_call<GameFn::far_peek32>(bios, kBiosTickOffset) - start <= kListingTicks)
    rt_poll_while_waiting();
}

// The file read whole into a heap block of its length + 16 (a 0 after its
// bytes, so that its texts end inside the block); the stream is closed.
struct ReadImage {
  // Owned by the caller, which must free it; each return of video_config_load after the read does
  // so.
  std::uint32_t block;
  // The count that fread delivered, which can be less than the file's length.
  std::uint32_t bytes;
};
ReadImage read_image(std::uint32_t stream) {
  const auto length = static_cast<std::int32_t>(game_call<GameFn::stream_length>(stream));
  // A negative length, such as ftell's -1 on failure, is taken as 0; the image then fails the size
  // check in image_is_whole.
  const std::uint32_t size = length < 0 ? 0 : static_cast<std::uint32_t>(length);
  const std::uint32_t block = game_call<GameFn::malloc>(size + kImageSlack);
  if (block == 0) print_and_exit(kNoDriverImageMemoryMessage);
  // With an element size of 1 the returned item count is a byte count.
  const std::uint32_t bytes = game_call<GameFn::fread>(block, 1u, size, stream);
  game_call<GameFn::fclose>(stream);
  // `bytes` is at most `size`, so the 0 falls into the 16 bytes of slack even when the whole file
  // was read.
  wr8(block + bytes, 0);
  return {block, bytes};
}

}  // namespace

// Returns 1 when the driver was installed and 0 when it was not needed or no file could be opened.
// `skip_check` not 0 bypasses only this first version test, not the later ones.
std::uint32_t video_config_load(std::uint32_t name, std::uint32_t skip_check) {
  using Field = VideoDriverField;
  if (skip_check == 0 && static_cast<std::int32_t>(game_call<GameFn::vesa_version>()) >=
                             static_cast<std::int32_t>(kVesaTwo))
    return 0;

  const GuestFrame file_name(kNameBytes);
  const std::uint64_t name_length = guest_text_length(name, kNameBytes);
  // The combined length must leave a place for the 0: 147 characters fit, 148 make the load return
  // 0.
  if (name_length + guest_text_length(kNameSuffix, kNameBytes) >= kNameBytes) return 0;
  game_call<GameFn::strcpy>(file_name.address(), name);
  game_call<GameFn::strcat>(file_name.address(), kNameSuffix);
  const std::uint32_t stream = game_call<GameFn::fopen>(file_name.address(), kOpenMode);
  // A file that cannot be opened is not an error; the program goes on without the driver.
  if (stream == 0) return 0;

  const ReadImage read = read_image(stream);
  const std::uint32_t image = read.block;
  if (!image_is_whole(image, read.bytes) ||
      game_call<GameFn::strncmp>(image, kDriverSignature, kDriverSignatureBytes) != 0)
    print_and_exit(kBadSignatureMessage, file_name.address());

  format_guest_words_into(file_name.address(), kNameBytes, kVersionFormat,
                          game_call<GameFn::video_lib_version_major>(),
                          game_call<GameFn::video_lib_version_minor>());
  // The accessors return addresses, hence the extra byte read. With a library at 2.5, an image at
  // 2.4 ends the program, while 2.5 and 3.0 pass.
  const std::uint8_t major = rd8(game_call<GameFn::video_lib_version_major>());
  const std::uint8_t minor = rd8(game_call<GameFn::video_lib_version_minor>());
  const std::uint8_t image_major = rd8(image + Field::version_major);
  if (image_major < major || (image_major == major && rd8(image + Field::version_minor) < minor))
    print_and_exit(kTooOldMessage);

  // The image's mode word can veto the load in two ways: one value ends the program with a
  // message, the other drops the image quietly.
  const std::uint16_t mode = rd16(image + Field::mode);
  if (mode == kRejectedMode) print_and_exit(kRejectedMessage);
  if (mode == kNotLoadedMode) {
    game_call<GameFn::free>(image);
    return 0;
  }
  // A resident driver of the same or a newer version stays in charge, so the image is dropped
  // before any DOS memory is taken.
  const std::uint32_t resident = game_call<GameFn::vesa_driver_query>();
  if (resident != 0 && resident_is_as_new(resident, image)) {
    game_call<GameFn::free>(image);
    return 0;
  }
  // The image can declare that it needs a VESA BIOS underneath; without one the requirements are
  // printed and the program ends.
  if (rd16(image + Field::needs_vesa) != 0 && game_call<GameFn::vesa_version>() == 0)
    game_call<GameFn::print_requirements_and_exit>();

  if (game_call<GameFn::dos_alloc_block>(read.bytes, kLoadedImageSelector, kLoadedImageOffset,
                                         kLoadedImageSegment, kLoadedImageRealOffset) == 0)
    print_and_exit(kNoDosMemoryMessage);
  // The old vector must be read before the new one is set, or the saved value would be the
  // driver's own handler. patch_segments also stores it in the image.
  game_call<GameFn::dos_get_vector>(kVideoLibraryBios, kPreviousVideoVector);
  patch_segments(image);
  // Patching is done by now, because the interrupt vector will point at this DOS copy and not at
  // the heap image.
  game_call<GameFn::far_copy_to>(rd32(kLoadedImageSelector), rd32(kLoadedImageOffset), image,
                                 read.bytes);

  if (rd32(kQuietMarker) != kQuiet) show_listing(image);
  for (std::uint32_t i = 0; i < 3; ++i) wr16(image + Field::loaded_flags + 2 * i, 1);
  game_call<GameFn::filter_mode_list>(image);

  // The vector is segment:offset in one dword: segment 0x2345 with handler offset 0x0120 gives
  // 0x23450120. It is set after the copy, so the handler's code is in place before it can be
  // called.
  game_call<GameFn::dos_set_vector>(
      kVideoLibraryBios, std::uint32_t{rd16(kLoadedImageSegment)} << 16 | rd16(image + Field::handler));
  if (game_call<GameFn::vesa_set_dac_width>(kDacBits) != 0) {
    // The flag goes straight into the DOS copy, since the heap image was already copied and is
    // freed next. Bit 0 is added and the other bits keep the image's values.
    game_call<GameFn::far_poke16>(rd32(kLoadedImageSelector),
                                  rd32(kLoadedImageOffset) + Field::dac_flags,
                                  std::uint32_t{rd16(image + Field::dac_flags)} | 1);
  }
  game_call<GameFn::free>(image);
  return 1;
}

// A saved vector of 0 means there is nothing to put back, so the interrupt is left alone.
void video_config_release() {
  const std::uint32_t previous = rd32(kPreviousVideoVector);
  if (previous != 0) game_call<GameFn::dos_set_vector>(kVideoLibraryBios, previous);
}

// The length is the position after seeking to the end. The old position is restored, so read_image
// still reads from where the stream stood.
std::uint32_t stream_length(std::uint32_t stream) {
  const std::uint32_t position = game_call<GameFn::ftell>(stream);
  game_call<GameFn::fseek>(stream, 0u, kSeekEnd);
  const std::uint32_t length = game_call<GameFn::ftell>(stream);
  game_call<GameFn::fseek>(stream, position, kSeekSet);
  return length;
}

// Prints the nine lines in table order and does not return; video_config_load relies on that when
// the VESA BIOS is missing.
void print_requirements_and_exit() {
  for (const std::uint32_t line : kRequirementLines) game_call<GameFn::printf>(line);
  game_call<GameFn::exit>(kDriverFileExitCode);
  rt_fail_noreturn_returned(guest_address_of(GameFn::print_requirements_and_exit));
}

// Removing an entry moves the rest of the list, terminator included, one
// place down; the places that the list leaves behind keep the terminator
// that moved through them. The walk ends with the list's room.
void filter_mode_list(std::uint32_t image) {
  // `write` never passes `read`, so kept modes move down in place. For 0x101, 0x10E, 0x112, end:
  // 0x101 stays, 0x10E is skipped and 0x112 moves into its place.
  std::uint32_t read = image + VideoDriverField::mode_list;
  std::uint32_t write = read;
  const std::uint32_t room_end = image + VideoDriverField::mode_list_end;
  for (; read < room_end && rd16(read) != kDriverModeListEnd; read += 2) {
    const std::uint16_t mode = rd16(read);
    if (removable_mode(mode)) continue;
    wr16(write, mode);
    write += 2;
  }
  // Fills the places freed by removals. In the example above, slot 2 gets the terminator and slot
  // 3 already has it. When nothing was removed, both pointers are equal and nothing is written.
  for (; write < read; write += 2) wr16(write, kDriverModeListEnd);
}

// These four return what the cells hold, without following it; for the major and minor version
// that is an address, not the number.
std::uint32_t video_lib_info() { return rd32(kLibraryInfo); }
std::uint32_t video_lib_version_major() { return rd32(kLibraryVersionMajor); }
std::uint32_t video_lib_version_minor() { return rd32(kLibraryVersionMinor); }
std::uint32_t video_lib_version_extra() { return rd32(kLibraryVersionExtra); }

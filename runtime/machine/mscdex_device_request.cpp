// Device requests of the CD-ROM extension (int 2Fh AX = 1510h): the header at
// ES:BX names a command of the CD drive's device driver, answered from the
// virtual CD and the CD audio player.
#include <array>
#include <cstdint>

#include "runtime/machine/cd_audio_player.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mscdex.h"
#include "runtime/machine/mscdex_red_book.h"
#include "runtime/machine/virtual_cd.h"
#include "runtime/platform/environment.h"

namespace {

// Request header fields.
constexpr std::uint32_t kCommandField = 2;
constexpr std::uint32_t kStatusField = 3;
constexpr std::uint32_t kAddressingModeField = 13;
constexpr std::uint32_t kTransferField = 14;
constexpr std::uint32_t kReadCountField = 18;
constexpr std::uint32_t kReadFirstField = 20;
constexpr std::uint32_t kPlayFirstField = 14;
constexpr std::uint32_t kPlayCountField = 18;

constexpr std::uint8_t kRedBookAddressing = 1;

// Status words: done, busy (audio sounds), and errors with the codes of an
// unknown command and of a read fault.
constexpr std::uint16_t kStatusDone = 0x0100;
constexpr std::uint16_t kStatusBusy = 0x0200;
constexpr std::uint16_t kStatusUnknownCommand = 0x8103;
constexpr std::uint16_t kStatusReadFault = 0x810B;

// Device status of IOCTL input 6: door unlocked, plays audio, audio channel
// control, Red Book addressing.
constexpr std::uint32_t kDeviceStatus = 0x00000312;
constexpr std::uint32_t kVolumeSizeBeyondFiles = 1000;

// A real-mode far pointer: offset in the low word, segment in the high word.
std::uint32_t far_pointer_at(std::uint32_t address) {
  const std::uint32_t pointer = rd32(address);
  return ((pointer >> 16) << 4) + (pointer & 0xFFFF);
}

std::uint32_t first_sector_at(std::uint32_t header, std::uint32_t field) {
  const std::uint32_t first = rd32(header + field);
  return rd8(header + kAddressingModeField) == kRedBookAddressing ? sector_of_red_book(first)
                                                                  : first;
}

// Control byte of a track: track 1 holds data, the others audio.
std::uint8_t track_control(unsigned track) { return track == 1 ? 0x41 : 0x01; }

std::uint8_t bcd(unsigned value) {
  return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

void put_time(std::uint32_t at, CdTime time) {
  wr8(at, time.minute);
  wr8(at + 1, time.second);
  wr8(at + 2, time.frame);
}

// Code 12: the track and the times of the play position (sector 0 when no
// play is active).
void answer_q_channel(std::uint32_t block) {
  const CdTrackTable& tracks = g_cd_audio_player.tracks();
  const CdPlayStatus play = g_cd_audio_player.status();
  const std::uint32_t position = play.playing ? play.current_sector : 0;
  const unsigned track = tracks.track_holding(position);
  const std::uint32_t first = tracks.tracks[track].first_sector;
  wr8(block + 1, track_control(track));
  wr8(block + 2, bcd(track));
  wr8(block + 3, 1);  // index
  put_time(block + 4, cd_time_of_frames(position >= first ? position - first : 0));
  wr8(block + 7, 0);
  put_time(block + 8, cd_time_of_frames(position + kCdLeadInFrames));
}

void answer_ioctl_input(std::uint32_t block) {
  g_cd_audio_player.load_toc();
  const CdTrackTable& tracks = g_cd_audio_player.tracks();
  const std::uint8_t code = rd8(block);
  switch (code) {
    case 1:  // location of head
      wr32(block + 2, 0);
      return;
    case 4: {  // audio channels: inputs 0 and 1 at the CD volume, 2 and 3 off
      const auto volume = static_cast<std::uint8_t>(g_cd_audio_player.volume());
      const std::array<std::uint8_t, 8> channels = {0, volume, 1, volume, 2, 0, 3, 0};
      for (std::uint32_t i = 0; i < channels.size(); ++i) wr8(block + 1 + i, channels[i]);
      return;
    }
    case 6:
      wr32(block + 1, kDeviceStatus);
      return;
    case 7:  // sector size; +1, the read mode, stays as the game set it
      wr16(block + 2, kCdSectorSize);
      return;
    case 8:
      wr32(block + 1, rt_virtual_cd().next_free_sector() + kVolumeSizeBeyondFiles);
      return;
    case 9:  // media not changed
      wr8(block + 1, 1);
      return;
    case 10:  // audio disc
      wr8(block + 1, static_cast<std::uint8_t>(tracks.lowest));
      wr8(block + 2, static_cast<std::uint8_t>(tracks.highest));
      wr32(block + 3, red_book_of_sector(tracks.lead_out));
      return;
    case 11: {  // audio track; a number outside the disc's means the lowest
      const unsigned asked = rd8(block + 1);
      const unsigned track =
          asked >= tracks.lowest && asked <= tracks.highest ? asked : tracks.lowest;
      wr32(block + 2, red_book_of_sector(tracks.tracks[track].first_sector));
      wr8(block + 6, track_control(track));
      return;
    }
    case 12:
      answer_q_channel(block);
      return;
    case 15: {  // audio status
      const CdPlayStatus play = g_cd_audio_player.status();
      wr16(block + 1, play.paused ? 1 : 0);
      wr32(block + 3, red_book_of_sector(play.start_sector));
      wr32(block + 7, red_book_of_sector(play.end_sector));
      return;
    }
    default:
      rt_log_printf("cd: ioctl input %u\n", code);
  }
}

void answer_ioctl_output(std::uint32_t block) {
  constexpr std::uint8_t kAudioChannelControl = 3;
  if (rd8(block) == kAudioChannelControl) g_cd_audio_player.set_volume(rd8(block + 2));
}

// Read long: cooked 2048-byte sectors, whatever data read mode is asked for.
// A destination outside guest memory is a read fault, answered before any
// host read.
std::uint16_t read_long(std::uint32_t header) {
  const std::uint32_t destination = far_pointer_at(header + kTransferField);
  const std::uint16_t count = rd16(header + kReadCountField);
  const std::uint32_t first = first_sector_at(header, kReadFirstField);
  if (!guest_range_ready_for_io(destination, std::uint64_t{count} * kCdSectorSize)) {
    rt_log_printf("cd: read %u sectors at %u -> %08x outside guest memory\n", count, first,
                  destination);
    return kStatusReadFault;
  }
  for (std::uint32_t i = 0; i < count; ++i)
    rt_virtual_cd().read_sector(first + i, guest_ptr(destination + i * kCdSectorSize));
  if (env_is_set("MX_CDLOG"))
    rt_log_printf("cd: read %u sectors at %u -> %08x\n", count, first, destination);
  return kStatusDone;
}

// Performs the command; gives its status without the busy bit.
std::uint16_t perform(std::uint32_t header, std::uint8_t command) {
  switch (command) {
    case 0x03:
      answer_ioctl_input(far_pointer_at(header + kTransferField));
      return kStatusDone;
    case 0x0C:
      answer_ioctl_output(far_pointer_at(header + kTransferField));
      return kStatusDone;
    case 0x07:  // input flush
    case 0x0D:  // device open
    case 0x0E:  // device close
    case 0x82:  // read long prefetch
    case 0x83:  // seek
      return kStatusDone;
    case 0x80:
      return read_long(header);
    case 0x84:
      g_cd_audio_player.play(first_sector_at(header, kPlayFirstField),
                             rd32(header + kPlayCountField));
      return kStatusDone;
    case 0x85:
      g_cd_audio_player.stop();
      return kStatusDone;
    case 0x88:
      g_cd_audio_player.resume();
      return kStatusDone;
    default:
      rt_log_printf("cd: device request %u not provided\n", command);
      return kStatusUnknownCommand;
  }
}

}  // namespace

void rt_mscdex_device_request(std::uint32_t header) {
  const std::uint16_t status = perform(header, rd8(header + kCommandField));
  wr16(header + kStatusField,
       static_cast<std::uint16_t>(status | (g_cd_audio_player.playing() != 0 ? kStatusBusy : 0)));
}

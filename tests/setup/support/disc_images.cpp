/*
 * Turns a cooked image into the byte layouts of disc images: raw 2352-byte sectors, a BIN with its
 * cue sheet, and a Nero image with chunks and footer. Both image writers lay down the data track
 * first, then generated audio, and take the recorded positions from the sizes reached on the way,
 * so the order of the appends decides what the sheet or the chunks say.
 */
#include "tests/setup/support/disc_images.h"

#include <cstring>

namespace {

constexpr std::size_t kCooked = 2048;
constexpr std::size_t kRaw = 2352;

// Works in whole sectors: the division drops a remainder below 2048 bytes, so an image that is not
// padded loses its tail.
Bytes raw_sectors(const Bytes& cooked, std::uint8_t mode, std::size_t header) {
  const std::size_t sectors = cooked.size() / kCooked;
  Bytes raw(sectors * kRaw);
  for (std::size_t s = 0; s < sectors; ++s) {
    std::uint8_t* sector = &raw[s * kRaw];
    sector[0] = 0;
    std::memset(sector + 1, 0xFF, 10);
    sector[11] = 0;
    // The header address counts 150 sectors ahead of the track's first one, at 75 sectors a
    // second. Sector 0 becomes 0, 2, 0 and sector 4350 becomes 1, 0, 0.
    const std::size_t address = s + 150;
    sector[12] = static_cast<std::uint8_t>(address / 4500);
    sector[13] = static_cast<std::uint8_t>(address / 75 % 60);
    sector[14] = static_cast<std::uint8_t>(address % 75);
    sector[15] = mode;
    // The four subheader bytes are recorded twice, from 16 and from 20, so the flag goes in at
    // both 18 and 22.
    if (mode == 2) sector[18] = sector[22] = 0x08;  // Subheader: data, Form 1.
    std::memcpy(sector + header, &cooked[s * kCooked], kCooked);
    std::memset(sector + header + kCooked, 0xEC, kRaw - header - kCooked);  // Stands for EDC/ECC.
  }
  return raw;
}

void put_be(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Counts from the start of the BIN, without the 150 sectors that raw_sectors adds: 350 gives
// 00:04:50.
std::string msf(std::uint32_t sector) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", sector / 4500, sector / 75 % 60, sector % 75);
  return text;
}

}  // namespace

Bytes raw_mode1(const Bytes& cooked) { return raw_sectors(cooked, 1, 16); }
Bytes raw_mode2_form1(const Bytes& cooked) { return raw_sectors(cooked, 2, 24); }

Bytes audio_sectors(std::uint32_t count) {
  Bytes audio(count * kRaw);
  for (std::size_t i = 0; i < audio.size(); ++i)
    audio[i] = static_cast<std::uint8_t>(i / kRaw * 7 + i % 251);
  return audio;
}

std::filesystem::path write_bin_cue(const std::filesystem::path& folder, const std::string& stem,
                                    const Bytes& cooked, RawLayout layout, std::uint32_t audio) {
  Bytes bin = layout == RawLayout::mode1 ? raw_mode1(cooked) : raw_mode2_form1(cooked);
  // Has to be taken before the audio is appended, as it marks where track 2 starts.
  const std::uint32_t data_sectors = static_cast<std::uint32_t>(bin.size() / kRaw);
  const Bytes tail = audio_sectors(audio);
  bin.insert(bin.end(), tail.begin(), tail.end());
  write_bytes(folder / (stem + ".bin"), bin);
  // After 20 data sectors, track 2 has INDEX 00 at 00:00:20 and INDEX 01 at 00:00:22.
  const std::string sheet = "FILE \"" + stem + ".bin\" BINARY\r\n" + "  TRACK 01 " +
                            (layout == RawLayout::mode1 ? "MODE1/2352" : "MODE2/2352") +
                            "\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 00 " +
                            msf(data_sectors) + "\r\n    INDEX 01 " + msf(data_sectors + 2) +
                            "\r\n";
  write_bytes(folder / (stem + ".cue"), bytes_of(sheet));
  return folder / (stem + ".cue");
}

Bytes nero_image(const Bytes& cooked, bool raw, std::uint32_t audio, NeroFooter footer) {
  const std::size_t sector = raw ? kRaw : kCooked;
  Bytes image(150 * sector);  // Pregap of the first track.
  const Bytes data = raw ? raw_mode1(cooked) : cooked;
  image.insert(image.end(), data.begin(), data.end());
  const std::uint64_t data_end = image.size();
  const Bytes tail = audio_sectors(audio);
  image.insert(image.end(), tail.begin(), tail.end());
  const std::uint64_t audio_end = image.size();

  const bool wide = footer == NeroFooter::v2_daox;
  // The footer points here, so this is read before the first chunk goes in.
  const std::uint64_t chunks_at = image.size();
  struct Entry {
    std::uint16_t sector_size;
    std::uint8_t mode;
    std::uint64_t index0, index1, end;
  };
  // Positions are byte offsets into the image. With 20 raw sectors, index1 is 352800 and data_end
  // 399840; the audio has no pregap, so its two indexes are equal.
  const Entry entries[] = {{static_cast<std::uint16_t>(sector),
                            static_cast<std::uint8_t>(raw ? 3 : 0), 0, 150 * sector, data_end},
                           {static_cast<std::uint16_t>(kRaw), 7, data_end, data_end, audio_end}};
  Bytes dao(22, 0);
  dao[20] = 1;  // First track.
  dao[21] = 2;  // Last track.
  for (const Entry& entry : entries) {
    Bytes e(12, 0);  // ISRC.
    put_be(e, entry.sector_size, 2);
    e.push_back(entry.mode);
    e.insert(e.end(), {0, 0, 0});
    // An entry is 18 bytes plus three positions: 30 bytes with 4-byte positions, 42 with 8-byte
    // ones.
    for (const std::uint64_t position : {entry.index0, entry.index1, entry.end})
      put_be(e, position, wide ? 8 : 4);
    dao.insert(dao.end(), e.begin(), e.end());
  }
  const auto put_chunk = [&](const char* id, const Bytes& body) {
    image.insert(image.end(), id, id + 4);
    put_be(image, body.size(), 4);
    image.insert(image.end(), body.begin(), body.end());
  };
  put_chunk("CUEX", Bytes(32, 0));  // Passed over by readers that want DAO chunks.
  put_chunk(wide ? "DAOX" : "DAOI", dao);
  put_chunk("END!", {});
  if (wide) {
    image.insert(image.end(), {'N', 'E', 'R', '5'});
    put_be(image, chunks_at, 8);
  } else {
    image.insert(image.end(), {0, 0, 0, 0, 'N', 'E', 'R', 'O'});
    put_be(image, chunks_at, 4);
  }
  return image;
}

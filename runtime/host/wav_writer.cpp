/*
 * Builds the 44-byte header in memory, writes it when the file is opened and appends frames behind
 * it while counting their bytes. Closing seeks back to overwrite the two size fields from that
 * count. A null file pointer marks the closed state, in which writing and closing do nothing.
 */
#include "runtime/host/wav_writer.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t kUnknownSize = 0x7FFFFFFF;
constexpr std::uint32_t kSampleRate = 44100;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kWavFrameBytes = kChannels * kBitsPerSample / 8;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;
// The 44 header bytes less the first 8, since the RIFF size counts only what follows it.
constexpr std::uint32_t kHeaderBytesAfterRiffSize = 36;

using Header = std::array<std::uint8_t, 44>;

// The array type admits four letters and their terminator; the terminator is not copied.
void put_text(Header& header, std::size_t at, const char (&text)[5]) {
  std::copy(text, text + 4, header.begin() + static_cast<std::ptrdiff_t>(at));
}

void set_u16(Header& header, std::size_t at, std::uint16_t value) {
  // WAV fields are little-endian, so 0x1234 is stored as 34 12 whatever the host's byte order.
  header[at] = static_cast<std::uint8_t>(value);
  header[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void set_u32(Header& header, std::size_t at, std::uint32_t value) {
  set_u16(header, at, static_cast<std::uint16_t>(value));
  set_u16(header, at + 2, static_cast<std::uint16_t>(value >> 16));
}

Header make_header() {
  Header header{};
  put_text(header, 0, "RIFF");
  set_u32(header, 4, kUnknownSize);
  put_text(header, 8, "WAVE");
  put_text(header, 12, "fmt ");
  set_u32(header, 16, 16);
  set_u16(header, 20, 1);  // PCM
  set_u16(header, 22, kChannels);
  set_u32(header, 24, kSampleRate);
  set_u32(header, 28, kSampleRate * kWavFrameBytes);
  set_u16(header, 32, kWavFrameBytes);
  set_u16(header, 34, kBitsPerSample);
  put_text(header, 36, "data");
  set_u32(header, 40, kUnknownSize);
  return header;
}

void overwrite_u32(std::FILE* file, long offset, std::uint32_t value) {
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  // This leaves the file position inside the header, so no frames may be appended afterwards.
  if (std::fseek(file, offset, SEEK_SET) == 0) std::fwrite(bytes.data(), 1, bytes.size(), file);
}

}  // namespace

bool WavWriter::open(const std::string& path) {
  // Opening again first completes the file still open, which would otherwise lose its sizes and
  // its handle.
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  const Header header = make_header();
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fflush(file_);
  data_bytes_ = 0;
  return true;
}

void WavWriter::write(const void* frames, std::size_t bytes) {
  if (file_ == nullptr) return;
  // Counts what fwrite accepted, not what was asked for, so a short write does not inflate the
  // sizes.
  data_bytes_ += std::fwrite(frames, 1, bytes, file_);
  std::fflush(file_);
}

void WavWriter::close() {
  if (file_ == nullptr) return;
  // A capture too long for the header's 32-bit fields keeps the open-ended sizes.
  if (data_bytes_ <= kUnknownSize - kHeaderBytesAfterRiffSize) {
    const auto data_size = static_cast<std::uint32_t>(data_bytes_);
    // With 1000 data bytes the RIFF size becomes 1036 and the data size 1000.
    overwrite_u32(file_, kRiffSizeOffset, kHeaderBytesAfterRiffSize + data_size);
    overwrite_u32(file_, kDataSizeOffset, data_size);
  }
  std::fclose(file_);
  file_ = nullptr;
}

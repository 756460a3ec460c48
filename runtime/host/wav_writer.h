// A WAV file of 16-bit stereo frames at 44100 Hz written while it grows.
//
// The header is written first with both sizes at 0x7FFFFFFF, so that a file
// cut short by a crash still plays; closing puts the real sizes in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file (truncating an old one) and writes the header. False
  // when the file cannot be created.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }

  // Appends frames (4 bytes each) and flushes them to the file.
  void write(const void* frames, std::size_t bytes);

  // Puts the sizes of what was written into the header and closes the file.
  void close();

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t data_bytes_ = 0;
};

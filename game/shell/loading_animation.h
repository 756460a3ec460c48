// The loading animation of start-up: a sprite file on the CD, read in
// chunks by the preload stream while the archive opens and the sound starts,
// and played from the part already read. Without the file, or when its
// sprite cannot be made, start-up goes on without the animation.
#pragma once

#include <cstdint>

#include "game/crt/file_status.h"

// Start-up's locals in guest memory: a path buffer and a file-status record,
// which the CD check uses too, and the count of the animation's bytes read
// so far.
struct StartupLocals {
  static constexpr std::uint32_t kPathBytes = 100;
  static constexpr std::uint32_t kBytes = kPathBytes + kStatRecordBytes + 4;

  explicit StartupLocals(std::uint32_t base)
      : path(base), status(base + kPathBytes), loaded(status + kStatRecordBytes) {}

  std::uint32_t path, status, loaded;
};

// Makes a path of the CD directory with `format` (one string argument) and
// asks `stat` of it; false when the path does not fit the path buffer or
// names nothing.
bool cd_path_exists(const StartupLocals& locals, std::uint32_t format);

class LoadingAnimation {
 public:
  explicit LoadingAnimation(const StartupLocals& locals) : locals_(locals) {}

  // Opens the file, reads its first part and starts the opening sequence;
  // Esc while the first part is read skips the animation.
  void begin();
  // Plays the main sequence until it finishes, its script stands at or past
  // the end of the whole file, or Esc; then deletes the sprite, frees the
  // file's buffer and closes the stream.
  void finish();

 private:
  // One chunk of the file within the budget of game clock; true once the
  // whole file is read.
  bool read_chunk(std::int32_t budget);
  std::int32_t bytes_read() const;
  static bool escape_pressed();
  void play_main_sequence();

  StartupLocals locals_;
  std::uint32_t buffer_ = 0;  // the file's bytes; 0 without the file
  std::uint32_t sprite_ = 0;  // 0 without the sprite
  bool whole_file_read_ = false;
  bool skipped_ = false;  // Esc while the first part was read
};

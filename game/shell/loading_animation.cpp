#include "game/shell/loading_animation.h"

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "game/records/resource_layout.h"
#include "game/shell/guest_format.h"
#include "game/shell/memory.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"

namespace {

// Texts of the game's data: the format of the path whose presence enables
// the animation, the sprite file's resource name, and the source-file texts
// of its allocation and release.
constexpr std::uint32_t kAnimationPathFormat = 0x4F09E5;
constexpr std::uint32_t kAnimationResource = 0x4F09F4;
constexpr std::uint32_t kAllocationFile = 0x4F0A01;
constexpr std::uint32_t kAnimationAllocationLine = 374;
constexpr std::uint32_t kReleaseFile = 0x4F0A13;
constexpr std::uint32_t kAnimationReleaseLine = 397;

constexpr std::uint32_t kNoName = 0;
constexpr std::uint32_t kPlainSprite = 0;
constexpr std::uint32_t kDeleteFlag = 0;

// The opening sequence runs once this much is read, with chunks of a third
// of a second; the main sequence follows ten chunks of twice that later.
constexpr std::int32_t kOpeningBytes = 64000;
constexpr std::int32_t kOpeningBudget = 100;
constexpr std::int32_t kMainBudget = 200;
constexpr int kChunksBeforeMainSequence = 10;
constexpr std::uint32_t kOpeningSequence = 0;
constexpr std::uint32_t kMainSequence = 1;
constexpr std::uint32_t kSequenceFinished = 4;
constexpr std::uint32_t kEsc = 27;
constexpr std::uint32_t kWholeResourceRead = 1;

}  // namespace

bool cd_path_exists(const StartupLocals& locals, std::uint32_t format) {
  if (!format_guest_words_into(locals.path, StartupLocals::kPathBytes, format, kCdDirectoryText)) {
    rt_log_printf("start-up: a path in the CD directory is longer than %u bytes\n",
                  StartupLocals::kPathBytes - 1);
    return false;
  }
  return static_cast<std::int32_t>(game_call<GameFn::stat>(locals.path, locals.status)) >= 0;
}

bool LoadingAnimation::read_chunk(std::int32_t budget) {
  if (game_call<GameFn::read_preload_chunk>(budget, locals_.loaded) == kWholeResourceRead)
    whole_file_read_ = true;
  return whole_file_read_;
}

std::int32_t LoadingAnimation::bytes_read() const { return rds32(locals_.loaded); }

bool LoadingAnimation::escape_pressed() { return game_call<GameFn::key_poll_char>() == kEsc; }

void LoadingAnimation::begin() {
  sprite_ = 0;
  whole_file_read_ = false;
  skipped_ = false;
  buffer_ = cd_path_exists(locals_, kAnimationPathFormat)
                ? game_call<GameFn::open_preload_resource>(kAnimationResource)
                : 0;
  if (buffer_ == 0) return;
  // A file shorter than the opening part ends this phase when it is read.
  for (;; rt_poll_if_requested()) {
    const bool whole = read_chunk(kOpeningBudget);
    if (escape_pressed()) {
      skipped_ = true;
      return;
    }
    if (whole || bytes_read() >= kOpeningBytes) break;
  }
  const std::uint32_t block = game_call<GameFn::mem_alloc>(
      Sprite::kBytes, kNoAllocationKind, kAllocationFile, kAnimationAllocationLine);
  if (block != 0) sprite_ = game_call<GameFn::sprite_create>(block, kNoName, kPlainSprite);
  if (sprite_ == 0) return;
  game_call<GameFn::sprite_attach_file>(sprite_, buffer_);
  game_call<GameFn::sprite_set_sequence>(sprite_, kOpeningSequence);
}

void LoadingAnimation::finish() {
  if (buffer_ == 0) return;
  if (sprite_ != 0) {
    play_main_sequence();
  } else if (!skipped_) {
    while (!read_chunk(kMainBudget)) rt_poll_if_requested();
  }
  game_call<GameFn::mem_free>(buffer_, kReleaseFile, kAnimationReleaseLine);
  if (sprite_ != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite_, kDeleteFlag));
  game_call<GameFn::close_preload_resource>();
}

void LoadingAnimation::play_main_sequence() {
  for (int i = 0; i < kChunksBeforeMainSequence; ++i) {
    read_chunk(kMainBudget);
    rt_poll_if_requested();
  }
  game_call<GameFn::sprite_set_sequence>(sprite_, kMainSequence);
  for (;; rt_poll_if_requested()) {
    const bool whole = read_chunk(kMainBudget);
    const std::uint64_t position = game_call<GameFn::sprite_get_script_pos>(sprite_);
    const std::uint64_t end = std::uint64_t{buffer_} + rd32(locals_.loaded);
    // A script at or past the end of the whole file has nothing left to
    // play; one that runs ahead of the bytes read so far waits for them.
    if (whole && position >= end) return;
    if (position > end) continue;
    if (escape_pressed()) return;
    game_call<GameFn::run_ui_pass_and_flush>(0u);
    if ((game_call<GameFn::sprite_get_flags>(sprite_) & kSequenceFinished) != 0) return;
  }
}

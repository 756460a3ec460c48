/*
 * Plays catalogue movies by number and asks the player for a movie file that does not open.
 * movie_ensure_available tries the file first and turns to ask_for_movie only on a miss; that loop
 * shows the prompt, tests the file again and waits between attempts. The data archive is closed
 * while a prompt shows, so each way out of the loop has to leave it open again.
 */
#include "game/movies/movie_prompt.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/movies/movie_catalogue.h"
#include "game/records/game_clock.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kFirstMaybeMissing = 0x4F0FDA;
constexpr std::uint32_t kPromptText = 0x4F0FE5;
constexpr std::uint32_t kRetryChoiceText = 0x4F1037;
constexpr std::uint32_t kGiveUpChoiceText = 0x4F103A;
constexpr std::uint32_t kPromptRecordText = 0x4F1052;
constexpr std::uint32_t kPromptRecordLine = 287;
constexpr std::uint32_t kPromptRecordBytes = 136;
constexpr std::int32_t kPromptX = 320;
constexpr std::int32_t kPromptY = 200;
constexpr std::uint32_t kPromptDialogMode = 6;
constexpr std::uint32_t kScreenPassMode = 0;
constexpr std::int32_t kGiveUpChoice = 1;
constexpr std::int32_t kRecheckDelay = 140;

// Whether the file opens now; the stream is closed again.
bool movie_file_opens(std::uint32_t file_name) {
  const GuestFrame size(4);
  const auto slot =
      static_cast<std::int32_t>(game_call<GameFn::resource_open>(file_name, size.address()));
  // A negative slot means the open failed, and there is nothing to close.
  if (slot < 0) return false;
  game_call<GameFn::resource_close>(slot);
  return true;
}

// The prompt shown once: the player's choice, or nothing when its record
// could not be had. The data archive's file is closed while it shows.
std::optional<std::int32_t> show_prompt(std::uint32_t choices) {
  const std::uint32_t record =
      game_call<GameFn::mem_alloc_2>(kPromptRecordBytes, kPromptRecordText, kPromptRecordLine);
  if (record == 0) return std::nullopt;
  const std::uint32_t dialog =
      game_call<GameFn::open_list_dialog>(record, kPromptX, kPromptY, kPromptText, choices);
  // Comes after the record's allocation, so an empty result means that this call did not close the
  // archive. ask_for_movie relies on that.
  game_call<GameFn::archive_close_handle>();
  const auto choice =
      static_cast<std::int16_t>(game_call<GameFn::run_modal_dialog>(dialog, kPromptDialogMode));
  if (dialog != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::close_list_dialog>(dialog, 0u));
  return std::int32_t{choice};
}

// About half a second with the screen served and flushed.
void serve_screen_while_waiting() {
  const std::int32_t deadline = game_clock_after(kRecheckDelay);
  while (game_clock_until(deadline) > 0) {
    game_call<GameFn::run_modal_dialog>(kScreenRoot, kScreenPassMode);
    game_call_named_entry<GameFn::N_hr_flush>();
    rt_poll_while_waiting();
  }
}

// The prompt until the file opens or the player gives up; the archive is
// open again afterwards.
bool ask_for_movie(std::uint32_t file_name) {
  const GuestFrame choices(12);
  wr32(choices.address(), kRetryChoiceText);
  wr32(choices.address() + 4, kGiveUpChoiceText);
  // The zero ends the list of the two choice texts.
  wr32(choices.address() + 8, 0);
  bool archive_closed = false;
  for (;;) {
    const std::optional<std::int32_t> choice = show_prompt(choices.address());
    if (!choice) {
      // Without a prompt the player cannot be asked again.
      if (archive_closed) game_call<GameFn::archive_reopen_wait>();
      return false;
    }
    // Remembers the close made in show_prompt, so that a later prompt without memory reopens the
    // archive only if it is still closed.
    archive_closed = true;
    if (*choice == kGiveUpChoice) {
      movie_file_opens(file_name);
      game_call<GameFn::archive_reopen_wait>();
      return false;
    }
    // The file has to open twice, once with the archive closed and once after it is reopened. If
    // the second try fails, the loop goes on to the wait and the next prompt with the archive
    // open.
    if (movie_file_opens(file_name)) {
      game_call<GameFn::archive_reopen_wait>();
      archive_closed = false;
      if (movie_file_opens(file_name)) return true;
    }
    serve_screen_while_waiting();
  }
}

}  // namespace

std::uint32_t movie_play_by_number(std::int32_t number) {
  // The first entry with the number wins, so later duplicates are never played.
  for (std::int32_t i = 0; i < movie_catalogue_size(); ++i) {
    const MovieCatalogueEntry entry = movie_catalogue_entry(i);
    if (entry.number().get() == number)
      return game_call_named_entry<GameFn::N_movie_play>(entry.file_name().get());
  }
  return 0;
}

std::uint32_t movie_ensure_available(std::uint32_t file_name) {
  if (movie_file_opens(file_name)) return 1;
  // This one file, compared without regard to case, may be missed once without a prompt. The flag
  // is set at that miss, so the next miss of the same file does ask.
  if (game_call<GameFn::stricmp>(file_name, kFirstMaybeMissing) == 0 &&
      kFirstMissWithoutPrompt.get() == 0) {
    kFirstMissWithoutPrompt.set(1);
    return 0;
  }
  // The music switch is off while the prompt runs and gets its old value back whether the file was
  // found or given up.
  const std::uint8_t music = rd8(kMusicSwitch);
  wr8(kMusicSwitch, 0);
  game_call<GameFn::apply_palette>();
  const bool available = ask_for_movie(file_name);
  wr8(kMusicSwitch, music);
  return available ? 1 : 0;
}

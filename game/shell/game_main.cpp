#include "game/shell/game_main.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/log.h"

namespace {

// Texts of the game's data: the banner (at most 67 characters in a 68-byte
// field), the line printed after it, the two intro movies and the movie that
// the intro marks as seen.
constexpr std::uint32_t kBanner = 0x502C48;
constexpr std::uint32_t kBannerBytes = 68;
constexpr std::uint32_t kSecondLine = 0x4F0874;
constexpr std::uint32_t kFirstIntroMovie = 0x4F08A3;
constexpr std::uint32_t kSecondIntroMovie = 0x4F08AE;
constexpr std::uint32_t kIntroMovieSeen = 0x4F08B8;

// The dialog list of the screen, run for one pass.
constexpr std::uint32_t kDialogList = 0x58AA44;
constexpr std::uint32_t kOnePass = 0;

}  // namespace

void game_main() {
  {
    GuestFrame banner(kBannerBytes);
    copy_guest_text_bounded(banner.address(), kBanner, kBannerBytes);
    game_call<GameFn::puts>(banner.address());
  }
  game_call<GameFn::puts>(kSecondLine);
  game_call<GameFn::game_startup>();
  game_call<GameFn::play_intro_and_run>();
  game_call<GameFn::game_shutdown>();
  game_call<GameFn::exit>(0u);
  rt_fail_noreturn_returned(guest_address_of(GameFn::game_main));
}

void play_intro_and_run() {
  game_call_named_entry<GameFn::N_movie_play>(kFirstIntroMovie);
  game_call_named_entry<GameFn::N_movie_play>(kSecondIntroMovie);
  game_call<GameFn::movie_mark_seen>(kIntroMovieSeen);
  game_call<GameFn::apply_palette>();
  game_call<GameFn::main_loop>();
}

void run_ui_pass_and_flush(std::uint32_t /*unused*/) {
  game_call<GameFn::run_modal_dialog>(kDialogList, kOnePass);
  game_call_named_entry<GameFn::N_hr_flush>();
}

/*
 * Gives each pointer of the player table a start value that can be called, so none is null before
 * installation.
 */
#include "runtime/machine/cd_audio_player.h"

#include "runtime/machine/log.h"

namespace {

// As this never returns, the lambdas below that promise a result need no return statement.
[[noreturn]] void no_player() { rt_fatal("the CD-ROM extension has no CD audio player"); }

}  // namespace

CdAudioPlayer g_cd_audio_player{
    [] { no_player(); },
    []() -> const CdTrackTable& { no_player(); },
    [](std::uint32_t, std::uint32_t) { no_player(); },
    [] { no_player(); },
    [] { no_player(); },
    []() -> int { no_player(); },
    []() -> CdPlayStatus { no_player(); },
    [](int) { no_player(); },
    []() -> int { no_player(); }};

/*
 * Connects the game's names for formatting, memory, string, character, number, sorting and maths
 * routines to the native routines that answer them. The pairs stand in a compile-time table, each
 * routine wrapped by `game_function`, and one function hands the table out as a view. Which
 * routine serves a name is decided here; how it works is decided in the routine.
 */
#include "game/crt/crt_text_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/crt/character_classes.h"
#include "game/crt/maths.h"
#include "game/crt/number_conversions.h"
#include "game/crt/random_numbers.h"
#include "game/crt/sorting.h"
#include "game/crt/string_format.h"
#include "game/crt/string_routines.h"

namespace {

// `stricmp` and `strcmpi` share `crt_stricmp`, so a change to it reaches both names. `memmove` and
// `memcpy` keep a routine each. The character tests bound here answer 1 or 0, not the class bits
// that the data image's table holds.
constexpr std::array kTextBindings = {
    GameBinding{GameFn::sprintf, &game_function<&crt_sprintf>},
    GameBinding{GameFn::vsprintf, &game_function<&crt_vsprintf>},
    GameBinding{GameFn::sscanf, &game_function<&crt_sscanf>},
    GameBinding{GameFn::memmove, &game_function<&crt_memmove>},
    GameBinding{GameFn::memcpy, &game_function<&crt_memcpy>},
    GameBinding{GameFn::memset, &game_function<&crt_memset>},
    GameBinding{GameFn::strcpy, &game_function<&crt_strcpy>},
    GameBinding{GameFn::strncpy, &game_function<&crt_strncpy>},
    GameBinding{GameFn::strcat, &game_function<&crt_strcat>},
    GameBinding{GameFn::strcmp, &game_function<&crt_strcmp>},
    GameBinding{GameFn::strncmp, &game_function<&crt_strncmp>},
    GameBinding{GameFn::strlen, &game_function<&crt_strlen>},
    GameBinding{GameFn::strchr, &game_function<&crt_strchr>},
    GameBinding{GameFn::strrchr, &game_function<&crt_strrchr>},
    GameBinding{GameFn::strstr, &game_function<&crt_strstr>},
    GameBinding{GameFn::stricmp, &game_function<&crt_stricmp>},
    GameBinding{GameFn::strcmpi, &game_function<&crt_stricmp>},
    GameBinding{GameFn::strnicmp, &game_function<&crt_strnicmp>},
    GameBinding{GameFn::toupper, &game_function<&crt_toupper>},
    GameBinding{GameFn::tolower, &game_function<&crt_tolower>},
    GameBinding{GameFn::isspace, &game_function<&crt_isspace>},
    GameBinding{GameFn::isdigit, &game_function<&crt_isdigit>},
    GameBinding{GameFn::isalpha, &game_function<&crt_isalpha>},
    GameBinding{GameFn::atoi, &game_function<&crt_atoi>},
    GameBinding{GameFn::atof, &game_function<&crt_atof>},
    GameBinding{GameFn::strtol, &game_function<&crt_strtol>},
    GameBinding{GameFn::itoa, &game_function<&crt_itoa>},
    GameBinding{GameFn::abs, &game_function<&crt_abs>},
    GameBinding{GameFn::qsort, &game_function<&crt_qsort>},
    GameBinding{GameFn::rand, &game_function<&crt_rand>},
    GameBinding{GameFn::srand, &game_function<&crt_srand>},
    GameBinding{GameFn::sin, &game_function<&crt_sin>},
    GameBinding{GameFn::cos, &game_function<&crt_cos>},
    GameBinding{GameFn::sqrt, &game_function<&crt_sqrt>},
    GameBinding{GameFn::atan, &game_function<&crt_atan>},
    GameBinding{GameFn::float_chop_to_int, &game_function<&crt_float_chop_to_int>},
};

}  // namespace

// The rows live as long as the program, so a holder of the span has nothing to copy or release.
std::span<const GameBinding> crt_text_bindings() { return kTextBindings; }

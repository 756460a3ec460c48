/*
 * Pairs the registry numbers of the drawing routines with the host functions that carry them out,
 * in one table built at compile time. The table joins two parts: a handwritten list of named
 * pairs, then a generated run of pairs that all point at the same function. Other code reaches it
 * through the read-only span from drawing_bindings(), so nothing here is computed or changed while
 * the program runs.
 */
#include <array>
#include <cstddef>

#include "game/binding/game_function.h"
#include "game/screen/draw_primitives.h"
#include "game/screen/line_drawing.h"
#include "game/screen/picture_blits.h"
#include "game/screen/planar_blits.h"
#include "game/screen/run_fills.h"
#include "game/screen/scaled_blit.h"
#include "game/screen/screen_bindings.h"

namespace {

// The array's length is deduced from its rows, so a routine added here enlarges kDrawingBindings
// by itself. Each row names its routine twice, as registry number and as function, and the two
// must agree: the compiler accepts a mismatched pair as long as both names exist.
constexpr std::array kNamedBindings = {
    GameBinding{GameFn::draw_picture, &game_function<&draw_picture>},
    GameBinding{GameFn::blit_rows, &game_function<&blit_rows>},
    GameBinding{GameFn::draw_picture_clipped, &game_function<&draw_picture_clipped>},
    GameBinding{GameFn::clip_blit_rect, &game_function<&clip_blit_rect>},
    GameBinding{GameFn::blit_keyed_rows, &game_function<&blit_keyed_rows>},
    GameBinding{GameFn::draw_bitmap_keyed, &game_function<&draw_bitmap_keyed>},
    GameBinding{GameFn::grab_screen_rect, &game_function<&grab_screen_rect>},
    GameBinding{GameFn::set_blit_key_colour, &game_function<&set_blit_key_colour>},
    GameBinding{GameFn::set_blit_clip, &game_function<&set_blit_clip>},
    GameBinding{GameFn::get_blit_clip, &game_function<&get_blit_clip>},
    GameBinding{GameFn::grab_planar_rect, &game_function<&grab_planar_rect>},
    GameBinding{GameFn::draw_planar_picture, &game_function<&draw_planar_picture>},
    GameBinding{GameFn::draw_picture_scaled, &game_function<&draw_picture_scaled>},
    GameBinding{GameFn::blit_scaled_picture, &game_function<&blit_scaled_picture>},
    GameBinding{GameFn::clip_scaled_rect, &game_function<&clip_scaled_rect>},
    GameBinding{GameFn::blit_scaled_columns, &game_function<&blit_scaled_columns>},
    GameBinding{GameFn::step_walk_skip, &game_function<&step_walk_skip>},
    GameBinding{GameFn::step_walk_fill, &game_function<&step_walk_fill>},
    GameBinding{GameFn::fill_run_words, &game_function<&fill_run_words>},
    GameBinding{GameFn::fill_run_exact, &game_function<&fill_run_exact>},
    GameBinding{GameFn::remap_frame, &game_function<&remap_frame>},
    GameBinding{GameFn::set_clip_rect, &game_function<&set_clip_rect>},
    GameBinding{GameFn::put_pixel_clipped, &game_function<&put_pixel_clipped>},
    GameBinding{GameFn::draw_vline, &game_function<&draw_vline>},
    GameBinding{GameFn::fill_hspan, &game_function<&fill_hspan>},
    GameBinding{GameFn::set_draw_colour, &game_function<&set_draw_colour>},
    GameBinding{GameFn::set_dash_pattern, &game_function<&set_dash_pattern>},
    GameBinding{GameFn::draw_plus_marker, &game_function<&draw_plus_marker>},
    GameBinding{GameFn::draw_line_in_clip, &game_function<&draw_line_in_clip>},
    GameBinding{GameFn::draw_line_with_colour, &game_function<&draw_line_with_colour>},
    GameBinding{GameFn::draw_line_record, &game_function<&draw_line_record>},
    GameBinding{GameFn::fill_line_span, &game_function<&fill_line_span>},
    GameBinding{GameFn::draw_dashed_line, &game_function<&draw_dashed_line>},
    GameBinding{GameFn::draw_dashed_line_record, &game_function<&draw_dashed_line_record>},
};

// The 33 entries of the unrolled word stores, store_words_unrolled_32 (all 32
// stores) to store_words_unrolled_0 (none), stand in the registry one after
// the other; one body serves them all.
constexpr std::size_t kUnrolledEntries = 33;
constexpr auto kFirstUnrolledEntry = static_cast<std::size_t>(GameFn::store_words_unrolled_32);
// With 33 entries the last number must be the first plus 32. A number inserted between the two
// ends widens that distance and stops the build, before a generated row could bind the shared body
// to a foreign entry.
static_assert(static_cast<std::size_t>(GameFn::store_words_unrolled_0) ==
                  kFirstUnrolledEntry + kUnrolledEntries - 1,
              "the unrolled-store entries are consecutive in the registry");

// Being constexpr, this is evaluated by the compiler, and a write past the array's end would be a
// build error.
constexpr auto kDrawingBindings = [] {
  std::array<GameBinding, kNamedBindings.size() + kUnrolledEntries> bindings{};
  // Both loops share this index: the 34 named rows take places 0 to 33 and the generated ones 34
  // to 66, so no default-made binding is left over.
  std::size_t next = 0;
  for (const GameBinding& binding : kNamedBindings) bindings[next++] = binding;
  for (std::size_t entry = 0; entry < kUnrolledEntries; ++entry)
    bindings[next++] = {static_cast<GameFn>(kFirstUnrolledEntry + entry),
                        &game_function<&store_words_unrolled>};
  return bindings;
}();

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const GameBinding> drawing_bindings() { return kDrawingBindings; }

/*
 * Pairs function identifiers of the picture and model library with the C++ functions that carry
 * them out, in two constant tables handed out as spans. The library calls many of its own routines
 * by identifier through `game_call`, so a call such as `picture_release` inside
 * `free_texture_entries` relies on the pairing listed here. The tables also depend on each other:
 * `picture_load`, in the second, closes its stream with `picture_stream_close` from the first, and
 * `cache_free_all` frees through `picture_free`. Both therefore have to be bound before either of
 * these runs.
 */
#include "game/pictures/picture_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/pictures/fatal_exit.h"
#include "game/pictures/gif_decoder.h"
#include "game/pictures/ilbm_decoder.h"
#include "game/pictures/model_cache.h"
#include "game/pictures/model_lists.h"
#include "game/pictures/pcx_decoder.h"
#include "game/pictures/picture_cache.h"
#include "game/pictures/picture_keys.h"
#include "game/pictures/picture_load.h"
#include "game/pictures/picture_paths.h"
#include "game/pictures/picture_services.h"
#include "game/pictures/picture_stream.h"
#include "game/pictures/render_buffers.h"
#include "game/pictures/texture_tables.h"

namespace {

// The inner steps of a decoder need entries of their own: `picture_decode_pcx` reaches
// `pcx_read_row` and `picture_alloc` through `game_call`, not by a direct call. An identifier
// occurs once, but a function may serve two: `picture_format_int` also answers for
// `picture_format_int_2`, and `return_at_once` for both `picture_error_begin` and
// `picture_error_end`. The array takes its size from its entries, so adding one needs no count
// changed.
constexpr std::array kPictureFileBindings = {
    GameBinding{GameFn::picture_stream_open, &game_function<&picture_stream_open>},
    GameBinding{GameFn::picture_stream_close, &game_function<&picture_stream_close>},
    GameBinding{GameFn::picture_stream_getc, &game_function<&picture_stream_getc>},
    GameBinding{GameFn::picture_stream_read, &game_function<&picture_stream_read>},
    GameBinding{GameFn::picture_stream_seek, &game_function<&picture_stream_seek>},
    GameBinding{GameFn::picture_alloc, &game_function<&picture_alloc>},
    GameBinding{GameFn::picture_free, &game_function<&picture_free>},
    GameBinding{GameFn::picture_strcpy, &game_function<&picture_strcpy>},
    GameBinding{GameFn::picture_strcat, &game_function<&picture_strcat>},
    GameBinding{GameFn::picture_strcmp, &game_function<&picture_strcmp>},
    GameBinding{GameFn::picture_format_int, &game_function<&picture_format_int>},
    GameBinding{GameFn::picture_format_int_2, &game_function<&picture_format_int>},
    GameBinding{GameFn::picture_format_float, &game_function<&picture_format_float>},
    GameBinding{GameFn::picture_message, &game_function<&picture_message>},
    GameBinding{GameFn::picture_stub_message, &game_function<&picture_stub_message>},
    GameBinding{GameFn::picture_wait_key, &game_function<&picture_wait_key>},
    GameBinding{GameFn::picture_poll_key, &game_function<&picture_poll_key>},
    GameBinding{GameFn::picture_error_begin, &game_function<&return_at_once>},
    GameBinding{GameFn::picture_error_end, &game_function<&return_at_once>},
    GameBinding{GameFn::picture_get_extension, &game_function<&picture_get_extension>},
    GameBinding{GameFn::picture_replace_extension, &game_function<&picture_replace_extension>},
    GameBinding{GameFn::picture_swap_long, &game_function<&picture_swap_long>},
    GameBinding{GameFn::picture_decode_gif, &game_function<&picture_decode_gif>},
    GameBinding{GameFn::gif_decode_lzw, &game_function<&gif_decode_lzw>},
    GameBinding{GameFn::gif_skip_extension, &game_function<&gif_skip_extension>},
    GameBinding{GameFn::picture_decode_ilbm, &game_function<&picture_decode_ilbm>},
    GameBinding{GameFn::ilbm_read_bmhd, &game_function<&ilbm_read_bmhd>},
    GameBinding{GameFn::ilbm_read_cmap, &game_function<&ilbm_read_cmap>},
    GameBinding{GameFn::ilbm_read_body, &game_function<&ilbm_read_body>},
    GameBinding{GameFn::ilbm_read_row, &game_function<&ilbm_read_row>},
    GameBinding{GameFn::ilbm_planar_to_chunky, &game_function<&ilbm_planar_to_chunky>},
    GameBinding{GameFn::picture_decode_pcx, &game_function<&picture_decode_pcx>},
    GameBinding{GameFn::pcx_read_row, &game_function<&pcx_read_row>},
};

// Helpers that the C++ files share directly, such as `link_cache_entry` and `free_cached_model`,
// have no entry here. Release functions are reached by identifier even from inside the library:
// `free_texture_entries` gives up its pictures through `picture_release`, whose user count decides
// whether a picture shared by several texture entries is freed or kept.
constexpr std::array kPictureCacheBindings = {
    GameBinding{GameFn::picture_load, &game_function<&picture_load>},
    GameBinding{GameFn::picture_cache_find, &game_function<&picture_cache_find>},
    GameBinding{GameFn::picture_cache_add, &game_function<&picture_cache_add>},
    GameBinding{GameFn::picture_release, &game_function<&picture_release>},
    GameBinding{GameFn::cache_clear_all, &game_function<&cache_clear_all>},
    GameBinding{GameFn::cache_free_all, &game_function<&cache_free_all>},
    GameBinding{GameFn::render_startup, &game_function<&render_startup>},
    GameBinding{GameFn::view_buffer_resize, &game_function<&view_buffer_resize>},
    GameBinding{GameFn::render_view_reset, &game_function<&render_view_reset>},
    GameBinding{GameFn::render_shutdown, &game_function<&render_shutdown>},
    GameBinding{GameFn::model_set_draw_flags, &game_function<&model_set_draw_flags>},
    GameBinding{GameFn::model_reset_draw_flags, &game_function<&model_reset_draw_flags>},
    GameBinding{GameFn::picture_fatal_exit, &game_function<&picture_fatal_exit>},
    GameBinding{GameFn::model_load, &game_function<&model_load>},
    GameBinding{GameFn::model_cache_add, &game_function<&model_cache_add>},
    GameBinding{GameFn::model_release, &game_function<&model_release>},
    GameBinding{GameFn::model_mark_part_hidden, &game_function<&model_mark_part_hidden>},
    GameBinding{GameFn::model_clear_part_hidden, &game_function<&model_clear_part_hidden>},
    GameBinding{GameFn::model_load_textured, &game_function<&model_load_textured>},
    GameBinding{GameFn::texture_table_add, &game_function<&texture_table_add>},
    GameBinding{GameFn::model_find_textured, &game_function<&model_find_textured>},
    GameBinding{GameFn::texture_table_release, &game_function<&texture_table_release>},
    GameBinding{GameFn::texture_entries_free, &game_function<&texture_entries_free>},
    GameBinding{GameFn::model_set_texture_picture, &game_function<&model_set_texture_picture>},
    GameBinding{GameFn::model_list_load, &game_function<&model_list_load>},
    GameBinding{GameFn::cache_add_block, &game_function<&cache_add_block>},
};

}  // namespace

// The span views the table and copies nothing. It stays valid for the whole run because the array
// has static storage; a span over a local array would dangle once the function returned.
std::span<const GameBinding> picture_file_bindings() { return kPictureFileBindings; }

// The length comes from the array as well, so an entry added to the table reaches the caller
// without a change here.
std::span<const GameBinding> picture_cache_bindings() { return kPictureCacheBindings; }

/*
 * Connects the identifiers of the picture and ADPCM decoders with the C++ functions that carry
 * them out, and hands the list out as a span. Nothing is registered here; the caller gets only the
 * pairs.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screen/adpcm_decoders.h"
#include "game/screen/packed_picture.h"
#include "game/screen/screen_bindings.h"

namespace {

// Each entry must pair an identifier with the function of the same name, as a mismatch between
// functions still compiles. The array takes its length from the entries.
constexpr std::array kDecoderBindings = {
    GameBinding{GameFn::decode_packed_picture, &game_function<&decode_packed_picture>},
    GameBinding{GameFn::draw_packed_picture, &game_function<&draw_packed_picture>},
    GameBinding{GameFn::decode_two_bit_picture, &game_function<&decode_two_bit_picture>},
    GameBinding{GameFn::draw_two_bit_picture, &game_function<&draw_two_bit_picture>},
    GameBinding{GameFn::decode_keyed_picture, &game_function<&decode_keyed_picture>},
    GameBinding{GameFn::resume_decode_packed_picture,
                &game_function<&resume_decode_packed_picture>},
    GameBinding{GameFn::resume_decode_two_bit_picture,
                &game_function<&resume_decode_two_bit_picture>},
    GameBinding{GameFn::resume_draw_packed_picture, &game_function<&resume_draw_packed_picture>},
    GameBinding{GameFn::resume_draw_two_bit_picture, &game_function<&resume_draw_two_bit_picture>},
    GameBinding{GameFn::decode_adpcm_mono, &game_function<&decode_adpcm_mono>},
    GameBinding{GameFn::decode_adpcm_stereo, &game_function<&decode_adpcm_stereo>},
};

}  // namespace

// The span stays valid after the return because the table has static storage.
std::span<const GameBinding> decoder_bindings() { return kDecoderBindings; }

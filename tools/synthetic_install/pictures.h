// The made-up pictures of the synthetic install: the interface's pictures
// and their bundles, and sprite files that show one picture at a place.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

// A picture: its width and height (16 bits each), then its rows; one
// colour inside a frame of colour 31.
Bytes framed_picture(std::uint16_t width, std::uint16_t height, std::uint8_t colour);

// A bundle of pictures: their count (16 bits), their offsets (32 bits
// each, from the bundle's start), then the pictures.
Bytes picture_bundle(const std::vector<Bytes>& pictures);

// A sprite file whose scripts each put the sprite's point at (x, y), show
// one frame of `width` x `height` pixels (row after row, colour 13 is
// transparent) and end; the frame's bottom middle sits on the point. The
// first script runs when the sprite is made; with `sequence_frames`, the
// file lists its sequences, each the script of the frame of that index.
Bytes placed_sprite_file(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         const std::vector<Bytes>& frames,
                         const std::vector<std::uint32_t>& sequence_frames = {});

// A sprite file of one frame whose sequence k first puts the sprite's point
// at `places`[k]; the script run when the sprite is made puts it at the
// first place.
Bytes sequence_placed_sprite_file(std::int32_t width, std::int32_t height, const Bytes& frame,
                                  const std::vector<std::pair<std::int32_t, std::int32_t>>& places);

// The same without the place: the frame's bottom middle sits where the
// sprite is put.
Bytes standing_sprite_file(std::int32_t width, std::int32_t height,
                           const std::vector<Bytes>& frames,
                           const std::vector<std::uint32_t>& sequence_frames = {});

// A standing sprite file of one frame whose script also marks the point
// (x, y) from the sprite's point, at which effects aim.
Bytes aimed_sprite_file(std::int32_t width, std::int32_t height, const Bytes& frame,
                        std::int32_t aim_x, std::int32_t aim_y);

// A sprite file whose script first loads the whole `palette` (256
// colours, its first colour at byte 20 of the file), then shows one frame
// as placed_sprite_file does and ends.
Bytes palette_sprite_file(const Bytes& palette, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, const Bytes& pixels);

// The lower half of the palette that the screens' palette resources
// begin with: greys, then blues, then greens and ambers (six-bit DAC
// values).
Bytes lower_palette_half();
// The upper half of the game's palette (its own resource): reds to yellows,
// but the space panels' text colours.
Bytes upper_palette_half();
// The space panels' texts, a pale ink (entry 0xAD) on the readouts' dark
// boxes (0xA9), put into `palette`, whose first colour is entry `first`.
void put_panel_text_colours(Bytes& palette, std::uint32_t first);

// A sprite file of `sequences` sequences, each showing the `standing` frame
// of `width` x `height` pixels (colour 13 transparent) where the sprite
// stands, its bottom middle on the sprite's point, but the first
// `walking_sequences`: each of those shows the two `strides` frames in
// turn, one a scene update, without end.
Bytes walking_sprite_file(std::int32_t width, std::int32_t height, const Bytes& standing,
                          const std::array<Bytes, 2>& strides, std::uint32_t sequences,
                          std::uint32_t walking_sequences);

// Whether the sprite drawing draws every frame that the scripts of the
// sprite file `file` show: each keyed on colour 13, coded in runs behind
// 2-bit codes, or raw when it is small enough for the drawing's copy. A
// file whose commands do not fill it to its end draws nothing.
bool sprite_frames_drawn(const Bytes& file);

// Pokes the code tables of the frames' coding into the image.
void poke_picture_code_tables();

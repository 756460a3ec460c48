// IFF PBM pictures as an emblem of the game's disc holds them.
#pragma once

#include "tests/support/bytes.h"

// An IFF PBM picture: BMHD, CMAP and BODY (packed with ByteRun1 when asked).
Bytes pbm(int width, int height, const Bytes& palette, const Bytes& body, bool packed);

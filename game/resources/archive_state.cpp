/*
 * Defines the host-side output block size, zero until set.
 */
#include "game/resources/archive_state.h"

std::uint32_t g_output_block_size = 0;

// The guest frame of the span routines that switch on the texture-step mode
// word: the dispatch saves ebx, esi, edi and ebp on the guest stack, in this
// order, and reserves its locals below them; a case body, or the dispatch
// itself when it draws nothing, takes them off again.
#pragma once

#include <cstdint>

#include "game/spans/span_traits.h"

void enter_switch_frame(std::uint32_t locals);
void leave_switch_frame(std::uint32_t locals);

// Loads the current `EdgeRecord`'s depth step into the register where the
// case bodies look for it.
void load_depth_step(DepthStepSource register_for_it);

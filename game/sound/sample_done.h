// The completion callback that the sound driver's timer service far-calls
// for each voice it reports on. It runs at interrupt time and touches only
// the voice slots' records, the slot handle table and the silence buffer.
#pragma once

#include <cstdint>

// The action is what the driver reports (SosAction). On a half nearly done (or a loop wrapped) hands the driver the slot's
// other record, whose half the refill filled, and frees the one played; with
// nothing filled the voice ends on the played record's release mark, or is
// kept going with silence.
void sound_sample_done(std::uint32_t driver, std::uint32_t action, std::uint32_t sample_handle);

// Space sound effects that wait: requests queued behind the sound of the
// selected channel, which start on that channel when its sound has ended, and
// requests scheduled for a later time, played as direct calls once due. The
// space screens serve both once per frame.
#pragma once

#include <cstdint>

// Whether a request for effect `id` waits on channel `channel` (0 to 2); no
// for any other channel.
bool sound_effect_waiting(std::int32_t id, std::int32_t channel);

// Game functions (arguments and results as the guest sees them).

// Queues effect `id` behind the selected channel's sound; with no channel
// selected plays it at once. Nothing is queued when no memory is left.
void sound_queue_effect(std::int32_t id, std::uint8_t take_over);
// Plays effect `id` in the first service after `delay` clock units have
// passed. Nothing is scheduled when no memory is left.
void sound_schedule_effect(std::int32_t id, std::int32_t delay, std::uint8_t take_over);
// The per-frame service: the sound layer, then, unless the player's ship is
// destroyed, the channel queues and the delayed requests.
void sound_service_queues();
// Starts the next request of every channel whose sound has ended, at most one
// per channel; a request whose effect is not allowed yet or whose group is
// busy is dropped.
void sound_service_channels();
// Plays every delayed request whose time has passed, in the order they were
// scheduled.
void sound_service_delayed();
// The start-up and tear-down hooks of the space sounds; nothing to do.
void sound_effects_noop();
void sound_effects_noop2();

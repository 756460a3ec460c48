// Actions that wait: the arrival list (actions performed when an actor's
// walk ends, with a walk marker for each walk) and the deferred list (the
// actions that a scene's set-up queues for the location screen's next
// pass). Both are `ListNode` chains of 24-byte copies of action requests,
// newest first, each owned by its list.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kArrivalActions = 0x6115C8;
inline constexpr std::uint32_t kDeferredActions = 0x6115C4;

// The game's table of the guest code addresses of the four ways of working
// the lists off, by mode.
inline constexpr std::uint32_t kPendingModeBodies = 0x4AA8D0;

// Modes of `object_run_pending`, and the lists of `object_queue_action`.
enum class PendingMode : std::uint32_t { arrival = 0, deferred = 1, cancel = 2, clear = 3 };

// Game functions (arguments and results as the guest sees them).

// Copies the request onto the arrival list (mode 0; a request for the same
// object, kind and actor there is overwritten instead) or the deferred list
// (mode 1). A request's actor 16 becomes the acting character.
void object_queue_action(std::uint32_t request, std::uint32_t mode);
// Works the lists off by mode: the arrival of `object`, every deferred
// action, the cancel of `object`'s walk and arrival actions, or clearing
// both lists; a mode of 4 or more does nothing.
void object_run_pending(std::uint32_t object, std::uint32_t mode);
// The arrival of `object`: its arrival actions run, newest first.
void object_run_arrivals(std::uint32_t object);
// 1 in al when the deferred list is not empty.
std::uint8_t object_actions_pending();
// The end of `object`'s walk: the area object where it stopped acts, then its
// arrival actions run.
void object_walk_ended(std::uint32_t object);

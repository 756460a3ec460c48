// Object actions: the one entry through which something happens to an
// object (a click, a timed object's period, a due event, a script
// instruction), its bodies by action kind, and the words that say which
// action runs outermost.
//
// An action is described by a `ScriptContext` record (24 bytes, see
// game/scripts/script_context.h): its kind, the object acted on, the tool
// (the other object), the actor and a point. `object_do_action` builds it in
// its own guest frame and hands its address to every script run.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// 1 while an outermost action runs, else 0; nested actions leave the
// outermost work (busy cursor, scene rebuild) to it.
inline constexpr GuestField<std::uint32_t> kActionInProgress{0x6115AC};
// The actor of the outermost action, kept after it ends.
inline constexpr GuestField<std::int32_t> kOutermostActor{0x6115BC};
// The `ObjectRecord` of the outermost action, 0 between actions. A scripted
// conversation opened outside any action puts its speaker here for its
// length: the actor of the scripts its lines run.
inline constexpr GuestField<std::uint32_t> kOutermostObject{0x6115C0};

// The game's table of the guest code addresses of the action bodies, one
// for each action kind 0 to 6.
inline constexpr std::uint32_t kActionBodies = 0x4AA310;
inline constexpr std::uint32_t kActionKindCount = 7;

// Action kinds with a meaning of their own here.
inline constexpr std::uint8_t kActOnObject = 0;
inline constexpr std::uint8_t kWalkToTarget = 4;
inline constexpr std::uint8_t kTalkAtOnce = 6;

// Bits of the result word that the actions set or test, beside those that
// the scripts report (game/scripts/script_result.h).
inline constexpr std::uint32_t kActionMetSoundObject = 0x00000001;
inline constexpr std::uint32_t kActionToolCleared = 0x00000002;
// The actor is not where the action needs it: no walk started and it does
// not stand at the target.
inline constexpr std::uint32_t kActionNotThere = 0x00000004;
inline constexpr std::uint32_t kActionNothingToSay = 0x00004000;
inline constexpr std::uint32_t kActionToolRefused = 0x00080000;

// Tool objects with built-in effects on characters.
inline constexpr std::int32_t kNameTool = 0x7000;
inline constexpr std::int32_t kSoundTool = 0x7001;
inline constexpr std::int32_t kCounterTool = 0x7003;
inline constexpr std::int32_t kGreetingTool = 0x7004;

// Game functions (arguments and results as the guest sees them).

// Performs the action of `kind` (its low byte, 0 to 6) on `object` (an
// `ObjectRecord`, or 0) by `actor` with `tool` (an `ObjectRef`, -1 none) at
// the point (x, y) (-1 not given): the result word.
std::uint32_t object_do_action(std::uint32_t object, std::uint32_t kind, std::int32_t actor,
                               std::int32_t tool, std::int32_t x, std::int32_t y);

// The bodies that the kind table names. Each takes the action's request and
// the actor's loaded record (0 when the actor is not loaded) and answers the
// result word.

// Use: the tools' built-in effects on characters, else the object's scripts
// of the kind, then the pair reversed when the tool is another object.
std::uint32_t object_action_use(std::uint32_t request, std::uint32_t loaded_actor);
// The object's scripts of the kind, in any location (two entries).
std::uint32_t object_action_scripts(std::uint32_t request, std::uint32_t loaded_actor);
std::uint32_t object_action_scripts_2(std::uint32_t request, std::uint32_t loaded_actor);
// The object's scripts of the kind followed by its proxy's action, or its
// own conversation when it has no scripts of the kind.
std::uint32_t object_action_scripts_or_talk(std::uint32_t request, std::uint32_t loaded_actor);
// The actor walks to the object (or its proxy), or to the point.
std::uint32_t object_action_walk(std::uint32_t request, std::uint32_t loaded_actor);
// Talk to the object, walking up to it first unless the kind says at once.
std::uint32_t object_action_talk(std::uint32_t request, std::uint32_t loaded_actor);

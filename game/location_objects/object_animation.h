// The blocking object animation: an actor's effect on a target played whole.
// A character actor turns toward the target and runs its turning sequence up
// to a trigger step; then a sound starts, the beam effect runs between the
// actor's anchor and the target point on the game clock, and the animation
// waits for the sound to end, keeping the screen alive while it waits.
#pragma once

#include <cstdint>

// The mode of the modal dialog loop that every wait runs on the screen root:
// one pass, then back to the caller.
inline constexpr std::uint32_t kAnimationDialogMode = 8;
// The beam effect advances one step per this many game-clock units.
inline constexpr std::uint32_t kBeamStepUnits = 6;
// The box control lies this far below the layer of the sprite it belongs to.
inline constexpr std::int32_t kBeamLayerBelowSprite = 10;
// A character's turning sequence is its direction index + this.
inline constexpr std::int32_t kTurnSequenceBase = 12;
// The mode of the scene update at the end.
inline constexpr std::int32_t kAnimationSceneUpdateMode = 2;
// Texts of the game's data: the debug line of a character that cannot turn,
// and the sound names of a character's and of any other actor's effect.
inline constexpr std::uint32_t kActorNotShownLine = 0x500CB5;
inline constexpr std::uint32_t kCharacterEffectSound = 0x500CE3;
inline constexpr std::uint32_t kObjectEffectSound = 0x500CEF;

// Game functions (arguments and results as the guest sees them).

// Plays the effect of `actor` on `target` and returns when it is over.
void object_animate_blocking(std::uint32_t actor, std::uint32_t target);
// The beam effect's byte +26 (non-zero while it runs) in al; the upper bits
// of eax are those of `box`.
std::uint32_t framed_box_is_active(std::uint32_t box);
// The sprite's hotspot offset (two i16 at +112).
std::uint32_t sprite_hotspot_offset(std::uint32_t sprite);

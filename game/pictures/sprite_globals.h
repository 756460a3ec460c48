// The globals of the sprite module: the name buffer, the sprite-name list,
// the list of all sprites and the flags of its walks.
#pragma once

#include <cstdint>

// `sprite_file_name`'s result; it ends where the scene update's flag begins.
inline constexpr std::uint32_t kSpriteNameBuffer = 0x60F9E8;
inline constexpr std::uint32_t kSceneUpdateRunning = 0x60F9FC;
inline constexpr std::uint32_t kSpriteNameBufferBytes = kSceneUpdateRunning - kSpriteNameBuffer;
// Frames that a shift key was held, counted by the scene update.
inline constexpr std::uint32_t kShiftHeldFrames = 0x60FA00;
// The loaded sprite-name list, the number of names in it and the table of
// their addresses.
inline constexpr std::uint32_t kSpriteNameList = 0x60FA04;
inline constexpr std::uint32_t kSpriteNameCount = 0x60FA08;
inline constexpr std::uint32_t kSpriteNameTable = 0x60FA0C;
// The module's context word: its address is the first argument of some of
// its functions; no function reads it.
inline constexpr std::uint32_t kSpriteModuleContext = 0x60FA10;
// Set whenever a sprite is deleted, so that a walk of the list starts again.
inline constexpr std::uint32_t kSpriteListChanged = 0x60FA14;
// The first sprite of the list, the newest.
inline constexpr std::uint32_t kSpriteListHead = 0x60FA18;

// The source-file text of the sprite module's allocations, releases and
// checks.
inline constexpr std::uint32_t kSpriteModuleSourceText = 0x4F1D02;

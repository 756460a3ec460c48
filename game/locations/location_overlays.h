// The location screen's debug overlays, drawn straight into the frame after
// the scene while their switches are on: the walk areas' outlines with
// their ids, each new route, the objects' sprite rectangles and a cross at
// each object's place; and the object inspector, a debug-monitor command
// that shows the fields of an object chosen by its id. Lines are drawn
// whole or not at all inside the full frame.
#pragma once

#include <cstdint>

// Palette indices of the overlays.
inline constexpr std::uint32_t kRouteColour = 160;
inline constexpr std::uint32_t kEnabledAreaColour = 207;
inline constexpr std::uint32_t kOtherAreaColour = 208;
inline constexpr std::uint32_t kObjectOverlayColour = 174;
inline constexpr std::uint32_t kDebugLabelColour = 20;
inline constexpr std::uint32_t kDebugLabelShadow = 0;
inline constexpr std::uint32_t kDebugLabelFont = 1;
// Half the length of a cross's arms.
inline constexpr std::int32_t kObjectMarkArm = 3;

// The inspector's texts and field table of the game's data.
inline constexpr std::uint32_t kInspectPrompt = 0x4F450C;
inline constexpr std::uint32_t kInspectIdFormat = 0x4F451B;
inline constexpr std::uint32_t kInspectNoObject = 0x4F451E;
inline constexpr std::uint32_t kInspectFieldTable = 0x503B4C;
inline constexpr std::uint32_t kInspectAnswerBytes = 64;
inline constexpr std::uint32_t kInspectAnswerLength = 24;

// Game functions (arguments and results as the guest sees them).
void draw_area_outlines();
// The id of the area of the `AreaTable` entry at `entry` at the centre of
// its outline's bounding box.
void draw_area_label(std::uint32_t entry);
// `text` in the debug font and colours at the low 16 bits of x and y.
void draw_debug_label(std::uint32_t text, std::uint32_t x, std::uint32_t y);
// The lines between `count` route points of 16 bytes at `points`; the whole
// frame is then marked and presented.
void draw_route_path(std::int32_t count, std::uint32_t points);
void draw_object_boxes();
void draw_object_marks();
void debug_object_inspect();

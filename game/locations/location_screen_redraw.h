// Bringing the whole location screen up to date behind the dialog loop's
// back (the panel's background, the marks of its controls, the portrait,
// the panel switches, the pointer, the scene and layout, the debug
// monitor's menu and the overlays), the two panel switches, and the debug
// monitor's three overlay commands.
#pragma once

#include <cstdint>

#include "game/locations/walking.h"
#include "runtime/machine/guest_record.h"

// The debug overlays' switches (0 off, 1 on): the walk areas' outlines (and
// new routes), the objects' sprite rectangles and the objects' crosses.
inline constexpr GuestField<std::uint32_t> kAreaOutlineOverlay{kRouteOverlaySwitch};
inline constexpr GuestField<std::uint32_t> kObjectBoxOverlay{0x60FCC8};
inline constexpr GuestField<std::uint32_t> kObjectMarkOverlay{0x60FCCC};
// The screen's debug-monitor menu (0 until made) and its command items of
// the three switches.
inline constexpr GuestField<std::uint32_t> kLocationMonitorMenu{0x60FCD0};
inline constexpr GuestField<std::uint32_t> kAreaOutlineCommand{0x60FCDC};
inline constexpr GuestField<std::uint32_t> kObjectBoxCommand{0x60FCD4};
inline constexpr GuestField<std::uint32_t> kObjectMarkCommand{0x60FCD8};
// The switch byte that the panel's 0x7002 control tests before it acts.
inline constexpr GuestField<std::uint8_t> kLocationPanelSwitch{0x60FDA1};

// `LocationRecord` bytes the redraw reads: walking is off here, the value for
// the 0x7002 control's switch and for the lock switch (-1 leaves each).
inline constexpr std::uint32_t kLocationWalkingOff = 92;
inline constexpr std::uint32_t kLocationSwitchRequest = 93;
inline constexpr std::uint32_t kLocationLockRequest = 94;

// The pictures of the panel bundle drawn here: the background, and the
// cover of the slider strip while the slider is not active.
inline constexpr std::uint32_t kPanelBackgroundPicture = 0;
inline constexpr std::uint32_t kSliderCoverPicture = 22;

// Item `item` of the panel pictures (fetched without a test of the bundle).
std::uint32_t panel_picture(std::uint32_t item);

// Draws item `picture` of the panel pictures at (x, y); nothing when the
// panel pictures could not be loaded.
void draw_panel_picture(std::int32_t x, std::int32_t y, std::uint32_t picture);

// Marks every row of the frame dirty, for the next presentation.
void mark_whole_frame_dirty();

// Game functions (arguments and results as the guest sees them).
void redraw_location_screen();
// Lock -1 leaves the lock switch, 0 clears it, anything else sets it; switch
// -1 leaves the switch byte, else its low byte is stored. Nothing happens
// without a tick control.
void location_panel_set_state(std::int32_t lock, std::int32_t panel_switch);
void toggle_area_outlines();
void toggle_object_boxes();
void toggle_object_marks();

// The location screen's state: guest globals that the screen's runner sets
// up and tears down, its panel's construction fills, and the location
// handlers, the item row and the script operations read and write.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The screen root control: full-screen, child of the screen's top control,
// parent of the panel's controls and holder of the screen's mouse and key
// handlers.
inline constexpr GuestField<std::uint32_t> kLocationScreenRoot{0x60FD34};
// The panel pictures: a 16-byte resource bundle record, pictures addressed
// by item number.
inline constexpr GuestField<std::uint32_t> kLocationPanelPictures{0x60FD94};
// The tick control: an empty rectangle carrying the location tick handler;
// bit 08h of its flag byte +21 locks the panel.
inline constexpr GuestField<std::uint32_t> kLocationTickControl{0x60FD28};
inline constexpr std::uint32_t kLocationTickControlFlags = 21;
inline constexpr std::uint8_t kLocationPanelLockBit = 0x08;

// The panel's controls.
inline constexpr GuestField<std::uint32_t> kLocationPanelControl{0x60FD30};
inline constexpr GuestField<std::uint32_t> kLocationLabelLine{0x60FD2C};
inline constexpr GuestField<std::uint32_t> kLocationNextCharacterButton{0x60FD78};
// Four mode buttons of 12 bytes: the control, the picture of the normal
// state and the picture of the selected state.
inline constexpr std::uint32_t kLocationModeButtons = 0x60FCE0;
inline constexpr std::uint32_t kLocationModeButtonCount = 4;
inline constexpr std::uint32_t kLocationModeButtonBytes = 12;
// Six item slot controls, and the item row's back and forward buttons.
inline constexpr std::uint32_t kLocationItemSlots = 0x60FD10;
inline constexpr std::uint32_t kLocationItemSlotCount = 6;
inline constexpr GuestField<std::uint32_t> kLocationItemRowBack{0x60FD7C};
inline constexpr GuestField<std::uint32_t> kLocationItemRowForward{0x60FD80};
// The slider strip and its knob (0 while the slider is not active), the
// slider's value 0 to 15, and the slider label text with a handlers' flag.
inline constexpr GuestField<std::uint32_t> kLocationSliderStrip{0x60FD74};
inline constexpr GuestField<std::uint32_t> kLocationSliderKnob{0x60FD70};
inline constexpr GuestField<std::uint32_t> kLocationSliderValue{0x60FDC8};
inline constexpr GuestField<std::uint32_t> kLocationSliderLabel{0x60FD38};
inline constexpr GuestField<std::uint8_t> kLocationSliderLabelFlag{0x60FD3C};

// The player character: its id and its portrait sprite.
inline constexpr GuestField<std::int32_t> kLocationPlayerCharacter{0x60FDA4};
inline constexpr GuestField<std::uint32_t> kLocationPortraitSprite{0x60FD98};
// The panel mode: 0 look, 1 walk, 2 talk, 3 use; also the scene's cursor
// kind.
inline constexpr GuestField<std::int8_t> kLocationPanelMode{0x60FDA8};

// The item row: the held item, and the count and array of 12-byte panel
// items (+8 the item's sprite).
inline constexpr GuestField<std::uint32_t> kLocationHeldItem{0x60FDAC};
inline constexpr GuestField<std::uint32_t> kLocationPanelItemCount{0x60FDB8};
inline constexpr GuestField<std::uint32_t> kLocationPanelItems{0x60FDBC};
inline constexpr std::uint32_t kLocationPanelItemBytes = 12;

// What the location handlers keep: three sound entries (released in this
// order at the end), a byte followed by the music scheduler's three flags
// (cleared together by one 32-bit store), a 16-bit value, a flag and a
// 32-bit value outside the block.
inline constexpr GuestField<std::uint32_t> kLocationSoundEntries[] = {
    GuestField<std::uint32_t>{0x60FD88}, GuestField<std::uint32_t>{0x60FD90},
    GuestField<std::uint32_t>{0x60FD8C}};
inline constexpr GuestField<std::uint32_t> kLocationHandlerByteAndMusicFlags{0x60FD84};
inline constexpr GuestField<std::int16_t> kLocationHandlerValue{0x60FD9C};
inline constexpr GuestField<std::uint8_t> kLocationHandlerFlag{0x60FDA0};
inline constexpr GuestField<std::int32_t> kLocationHandlerWord{0x5597D0};

// The location view's clicks, hover label and drag: the press-handled flag
// (1 after a press that led to an action, so that the release only clears
// it), the drag start point's y (its x is kLocationHandlerValue, -1 when no
// drag is pending; kLocationHandlerFlag is set once the drag is shown), the
// label buffer's size (the buffer is at kLocationSliderLabelFlag, the label
// line's text pointer kLocationSliderLabel, the id of the object last
// labelled kLocationHandlerWord) and the verb texts of panel modes 0 to 3.
inline constexpr GuestField<std::int32_t> kLocationPressHandled{0x60FCA8};
inline constexpr GuestField<std::int16_t> kLocationDragStartY{0x60FD9E};
inline constexpr std::uint32_t kLocationLabelBytes = 52;
inline constexpr std::uint32_t kLocationModeVerbs = 0x5597D4;
inline constexpr std::int16_t kLocationNoDragStart = -1;
// The panel modes.
inline constexpr std::int8_t kLookMode = 0;
inline constexpr std::int8_t kWalkMode = 1;
inline constexpr std::int8_t kTalkMode = 2;
inline constexpr std::int8_t kUseMode = 3;
// The player character's portrait: the point of its sprite on the panel,
// where conversations anchor while the screen runs.
inline constexpr std::int32_t kLocationPortraitX = 75;
inline constexpr std::int32_t kLocationPortraitY = 476;
// The item row's room (entries, grown 10 at a time; 0 before the first item)
// and the index of the item that the first slot shows.
inline constexpr GuestField<std::uint32_t> kLocationPanelItemCapacity{0x60FDB0};
inline constexpr GuestField<std::int32_t> kLocationFirstVisibleItem{0x60FDB4};
// The slider knob's handlers: the frame of the knob's picture, 0 to 2; and
// the number of panel modes.
inline constexpr GuestField<std::int32_t> kLocationKnobFrame{0x60FCAC};
inline constexpr std::int8_t kPanelModeCount = 4;

// The state of the mode-0 hub screen: fixed guest globals, the table of its
// eleven hot-spot areas and of its five scene object sprites. The controls,
// bundles and scene sprites live for one run of the screen; the speaker, the
// scene object and the view sprites are kept between runs until a full
// release.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Set while the world part of the per-pass handler runs.
inline constexpr GuestField<std::int32_t> kMode0PassBusy{0x6108D8};
// The travel step: whether it saw a journey under way, the cell of the world
// position and that cell's entry of the cell table, the sound of the entry
// while it plays, the watched low word of the journey figure, the blink of
// the text panel and the clock time of the next journey advance.
inline constexpr GuestField<std::int32_t> kMode0TravelSeen{0x6108DC};
inline constexpr GuestField<std::int32_t> kMode0Cell{0x6108FC};
inline constexpr GuestField<std::int16_t> kMode0PlaceWord{0x610900};
inline constexpr GuestField<std::uint16_t> kMode0Blink{0x610902};
inline constexpr GuestField<std::int32_t> kMode0TravelDue{0x610904};
inline constexpr GuestField<std::int16_t> kMode0CellEntry{0x610968};
inline constexpr GuestField<std::uint32_t> kMode0CellSound{0x61096C};
// Set by the text panel's first drawing during a journey, never cleared:
// from then on the panel shows the destination line.
inline constexpr GuestField<std::uint8_t> kMode0JourneyShown{0x61096A};

// The screen's result that takes the game to the world screen at the place
// in those words.
inline constexpr std::int32_t kPlaceChangeResult = 0x104;

// The controls: the three message-log rows, the text panel above them, the
// two scroll buttons, the view button and the root they all hang under.
inline constexpr std::uint32_t kMode0ListRowCount = 3;
inline constexpr GuestField<std::uint32_t> mode0_list_row(std::uint32_t row) {
  return GuestField<std::uint32_t>(0x610908 + 4 * row);
}
inline constexpr GuestField<std::uint32_t> kMode0TextPanel{0x610914};
inline constexpr GuestField<std::uint32_t> kMode0ScrollUpButton{0x610918};
inline constexpr GuestField<std::uint32_t> kMode0ScrollDownButton{0x61091C};
inline constexpr GuestField<std::uint32_t> kMode0ViewButton{0x610920};
inline constexpr GuestField<std::uint32_t> kMode0Root{0x610970};

// The sprites: the two scene sprites, the speaker the conversation window
// is anchored to, the three view sprites (the third shows the view picture)
// and the sprite the main loop makes for the screen's first run.
inline constexpr GuestField<std::uint32_t> kMode0SceneSpriteA{0x610940};
inline constexpr GuestField<std::uint32_t> kMode0SceneSpriteB{0x610944};
inline constexpr GuestField<std::uint32_t> kMode0SpeakerSprite{0x610948};
inline constexpr std::uint32_t kMode0ViewSpriteCount = 3;
inline constexpr GuestField<std::uint32_t> mode0_view_sprite(std::uint32_t index) {
  return GuestField<std::uint32_t>(0x610954 + 4 * index);
}
inline constexpr GuestField<std::uint32_t> kMode0StartSprite{0x610960};
// The number of the picture the third view sprite shows; -1 for none.
inline constexpr GuestField<std::int32_t> kMode0ViewPicture{0x560CB0};

// The two picture bundles (16-byte `ResourceBundle` records).
inline constexpr GuestField<std::uint32_t> kMode0BundleA{0x61094C};
inline constexpr GuestField<std::uint32_t> kMode0BundleB{0x610950};

// The object that the world keeps at the journey's position; its word +12
// names the view picture, -1 for none.
inline constexpr std::int32_t kJourneyMarkerObject = 0x5F0100;
inline constexpr std::uint32_t kMarkerPictureWord = 12;
inline constexpr std::int16_t kNoMarkerPicture = -1;

// The value the screen hands the game menu it runs.
inline constexpr std::uint32_t kMode0GameMenuValue = 1;

// The object chosen on the screen: the partner of the conversation screen.
inline constexpr GuestField<std::int32_t> kMode0ChosenObject{0x610974};

// The per-pass handler's pass counter (it runs on across runs), and the
// stamp pair whose difference asks for the log rows to be drawn again.
inline constexpr GuestField<std::int32_t> kMode0PassCounter{0x560A8C};
inline constexpr GuestField<std::int32_t> kMode0SeenRowStamp{0x560A90};
inline constexpr GuestField<std::int32_t> kMode0RowStamp{0x6109C0};

// `HotSpotRecord` (36 bytes): an area of the screen with its label, the
// object some of its actions use, its rectangle, its action code, its
// control and that control's layer.
class HotSpotRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 36;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> label() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::int32_t> object() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> width() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::int32_t> height() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> action() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::uint32_t> control() const { return field<std::uint32_t>(28); }
  constexpr GuestField<std::int32_t> layer() const { return field<std::int32_t>(32); }
};
inline constexpr std::uint32_t kMode0HotSpotCount = 11;
inline constexpr HotSpotRecord mode0_hot_spot(std::uint32_t index) {
  return HotSpotRecord(0x560A94 + HotSpotRecord::kBytes * index);
}

// `SceneSpriteRecord` (24 bytes): a scene object sprite tied to a game
// object: the object, the sprite file name, the layer and the sprite while
// one exists.
class SceneSpriteRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 24;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> object() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> file_name() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::int32_t> layer() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::uint32_t> sprite() const { return field<std::uint32_t>(20); }
};
inline constexpr std::uint32_t kMode0SceneSpriteCount = 5;
inline constexpr SceneSpriteRecord mode0_scene_sprite(std::uint32_t index) {
  return SceneSpriteRecord(0x560C20 + SceneSpriteRecord::kBytes * index);
}

// Asks for the control to be drawn again in the next pass; nothing for 0.
void mode0_redraw(GuestField<std::uint32_t> control);
// The same for the three log rows, and for the rows and the text panel.
void mode0_redraw_log_rows();
void mode0_redraw_rows_and_panel();

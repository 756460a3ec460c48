// The records and globals of the space scene, shared by the space screens,
// the scene and its camera, the ship systems, the ship AI and the combat
// code: one view per record, each field named once at its byte offset. The
// ships, the camera and the globals that the shell hands over are in the
// records (ship_records.h, space_camera.h, space_screen_globals.h), where
// lower layers read them too.
//
// Records live in guest memory and come zeroed from `mem_alloc`; many fields
// sit at offsets that are not a multiple of their width, which the views
// allow. Times are game-clock values, compared with the clock signed
// (`game_clock_reached`, `game_clock_passed`); angles are 14-bit units, 16384
// per turn, kept unmasked where a field says so.
#pragma once

#include <array>
#include <cstdint>

#include "game/debug/mouse_input.h"
#include "game/pictures/model_records.h"
#include "game/records/render_object_records.h"
#include "game/records/ship_records.h"
#include "game/records/space_camera.h"
#include "game/records/space_screen_globals.h"
#include "game/records/vector_records.h"
#include "game/shell/menu_controls.h"
#include "runtime/machine/guest_record.h"

// ---------------------------------------------------------------------------
// Sprites and pictures

// `SpacePictureObject`: a small 3D object of the scene that is no ship: the
// picture object of every ship, a ship's hit effect, the effect objects of
// ship events. Its `DetailLevel` list is a separate block of two
// `ModelListEntry` records: {256000, 0x300, model} and {0, 0, model}.
class SpacePictureObject : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 180;
  static constexpr std::uint32_t kDetailLevelBytes = 2 * ModelListEntry::kBytes;
  using GuestRecord::GuestRecord;

  // Ship axes for a hit effect; world axes for an effect object.
  constexpr Vec3f position() const { return record<Vec3f>(4); }
  // The owner's state; an effect object keeps its velocity per step here.
  constexpr Vec3f velocity() const { return record<Vec3f>(16); }
  // A hit effect's hit point (three floats its caller keeps), read every
  // frame while the effect runs.
  constexpr GuestField<std::uint32_t> hit_point() const { return field<std::uint32_t>(28); }
  // The owner's word, 0 at creation.
  constexpr GuestField<std::int32_t> owner_word() const { return field<std::int32_t>(40); }
  constexpr GuestField<std::uint32_t> sprite_file() const { return field<std::uint32_t>(44); }
  constexpr GuestField<std::uint32_t> sprite_instance() const { return field<std::uint32_t>(48); }
  constexpr Object3D object() const { return record<Object3D>(52); }
  // Always the address of `object`.
  constexpr GuestField<std::uint32_t> object_pointer() const { return field<std::uint32_t>(176); }
};

// `SpaceSpriteFile`: a sprite file of the space screens, loaded and parsed,
// with the state of its simple frame animation.
class SpaceSpriteFile : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 136;
  static constexpr std::uint32_t kMostFrames = 23;
  // The frame period a file gets at load, in clock units.
  static constexpr std::int32_t kLoadedPeriod = 30;
  using GuestRecord::GuestRecord;

  // The sprite file tag once loaded and parsed; 0 after it was freed.
  constexpr GuestField<std::uint32_t> tag() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::int32_t> period() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> last_step() const { return field<std::int32_t>(8); }
  // 0 to kMostFrames.
  constexpr GuestField<std::int32_t> frame_count() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> current_frame() const { return field<std::int32_t>(16); }
  // Of every frame: a file's last frame gives them.
  constexpr GuestField<std::int32_t> width() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> height() const { return field<std::int32_t>(24); }
  // The compressed picture of frame `index`; once decoded, its `Bitmap`.
  constexpr GuestField<std::uint32_t> frame(std::uint32_t index) const {
    return field<std::uint32_t>(28 + 4 * index);
  }
  // The loaded file, or once decoded the block of the decoded frames, and
  // the end of its bytes.
  constexpr GuestField<std::uint32_t> data() const { return field<std::uint32_t>(124); }
  constexpr GuestField<std::uint32_t> data_end() const { return field<std::uint32_t>(128); }
  // 1 while the frames are compressed, 0 once decoded.
  constexpr GuestField<std::uint8_t> compressed() const { return field<std::uint8_t>(132); }
};

// `SpriteInstance`: a `SpaceSpriteFile` played into a `Picture` of its own,
// which it can show in a named picture slot of a model.
class SpriteInstance : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 32;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> file() const { return field<std::uint32_t>(0); }
  // The address of the picture field of the slot it shows in, 0 for none,
  // and the picture that slot held before.
  constexpr GuestField<std::uint32_t> slot() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> picture() const { return field<std::uint32_t>(8); }
  constexpr GuestField<std::uint32_t> previous_picture() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::int32_t> last_change() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::int32_t> frame() const { return field<std::int32_t>(20); }
  // A block of width x height + 20 bytes that each frame is decoded into
  // before it is shown, when `decodes` is set.
  constexpr GuestField<std::uint32_t> decode_buffer() const { return field<std::uint32_t>(24); }
  constexpr GuestField<std::uint8_t> decodes() const { return field<std::uint8_t>(28); }
};

// `ShipPartPictureSet`: a ship's damage pictures, one per face of its
// model, and for each face attached the face's own picture and where it
// goes back. Three arrays of `count` words.
class ShipPartPictureSet : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> count() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> damage_pictures() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> saved_pictures() const { return field<std::uint32_t>(8); }
  constexpr GuestField<std::uint32_t> face_slots() const { return field<std::uint32_t>(12); }

  // Entry `index` of each array: a `Picture` (0 for none), the face's own
  // `Picture`, the address of the face's picture field (0: not attached).
  GuestField<std::uint32_t> damage_picture(std::uint32_t index) const {
    return GuestField<std::uint32_t>(damage_pictures().get() + 4 * index);
  }
  GuestField<std::uint32_t> saved_picture(std::uint32_t index) const {
    return GuestField<std::uint32_t>(saved_pictures().get() + 4 * index);
  }
  GuestField<std::uint32_t> face_slot(std::uint32_t index) const {
    return GuestField<std::uint32_t>(face_slots().get() + 4 * index);
  }
};

// ---------------------------------------------------------------------------
// Ship systems

// The category that selects every system.
inline constexpr std::int32_t kAllSystemCategories = 4110;

// `ShipSystem`: one system of a ship, copied from the game's template.
class ShipSystem : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 156;
  using GuestRecord::GuestRecord;

  // 1 to 13.
  constexpr GuestField<std::int32_t> category() const { return field<std::int32_t>(32); }
  // By which the damage code picks systems out of a hit list.
  constexpr GuestField<std::int32_t> hit_code() const { return field<std::int32_t>(40); }
  // Palette entry of its lamp on the panel.
  constexpr GuestField<std::int32_t> lamp() const { return field<std::int32_t>(44); }
  // The value group: percentages are value / maximum. The value moves toward
  // the target value (`value2`) over time.
  constexpr GuestField<std::int32_t> value() const { return field<std::int32_t>(48); }
  constexpr GuestField<std::int32_t> value2() const { return field<std::int32_t>(52); }
  constexpr GuestField<std::int32_t> maximum() const { return field<std::int32_t>(56); }
  constexpr GuestField<std::int32_t> value3() const { return field<std::int32_t>(60); }
  // Clock units per unit of change of the value.
  constexpr GuestField<std::int32_t> change_period() const { return field<std::int32_t>(64); }
  // What a category-1 system gives per unit of scale.
  constexpr GuestField<std::int32_t> rate() const { return field<std::int32_t>(68); }
  // The standby drain: when it was last taken, and how much a full period
  // takes.
  constexpr GuestField<std::int32_t> standby_drain_time() const { return field<std::int32_t>(72); }
  constexpr GuestField<std::int32_t> standby_drain() const { return field<std::int32_t>(76); }
  constexpr GuestField<std::int32_t> next_change_time() const { return field<std::int32_t>(88); }
  constexpr GuestField<std::int32_t> next_restoration_time() const {
    return field<std::int32_t>(92);
  }
  // The level group; a non-zero level marks the system on the panel and
  // keeps it out of the damage code's weighted pick. For the power economy
  // the level is the outage (units that keep the system out of service),
  // `level2` the allotment it is worked off at and `level_max` the most
  // outage it can carry.
  constexpr GuestField<std::int32_t> level() const { return field<std::int32_t>(96); }
  constexpr GuestField<std::int32_t> level2() const { return field<std::int32_t>(100); }
  constexpr GuestField<std::int32_t> level3() const { return field<std::int32_t>(108); }
  constexpr GuestField<std::int32_t> level_max() const { return field<std::int32_t>(112); }
  // Percentage that scales categories 5 and 6; a generator's level (0 to 95).
  constexpr GuestField<std::int32_t> share() const { return field<std::int32_t>(120); }
  // Weight in the damage code's random picks.
  constexpr GuestField<std::int32_t> weight() const { return field<std::int32_t>(132); }
  // Its two `GaugeItem`s (player's set only), else 0: the value gauge and
  // the allotment gauge.
  constexpr GuestField<std::uint32_t> gauge_a() const { return field<std::uint32_t>(136); }
  constexpr GuestField<std::uint32_t> gauge_b() const { return field<std::uint32_t>(140); }
  // The bound of the automatic target: the value steps' ceiling when not 0,
  // the floor of the operations that raise the automatic target.
  constexpr GuestField<std::int32_t> effective() const { return field<std::int32_t>(144); }
  // The allotment that automatic control moves toward.
  constexpr GuestField<std::int32_t> allotment_request() const {
    return field<std::int32_t>(148);
  }
  // The automatic target that the value steps follow under computer control.
  constexpr GuestField<std::int32_t> condition() const { return field<std::int32_t>(152); }
};

// `SystemRegulatorBlock`: the three regulators of a set (the two generators
// and the energy store) with the set's demand and load sums.
class SystemRegulatorBlock : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 104;
  // Regulators 1 and 2 come first, kGeneratorBytes each.
  static constexpr std::uint32_t kGenerators = 2;
  static constexpr std::uint32_t kGeneratorBytes = 28;
  static constexpr std::uint32_t kStoreSettings = 3;
  using GuestRecord::GuestRecord;

  // Regulator `index` 0 or 1.
  constexpr GuestField<std::int32_t> generator_limit(std::uint32_t index) const {
    return generator_field(index, 0);
  }
  // The energy made in the last interval; 0 in a frame whose interval did
  // not elapse.
  constexpr GuestField<std::int32_t> generator_output(std::uint32_t index) const {
    return generator_field(index, 4);
  }
  // Clock units.
  constexpr GuestField<std::int32_t> generator_period(std::uint32_t index) const {
    return generator_field(index, 8);
  }
  // When its last interval ended, and the earliest time of its next level
  // change.
  constexpr GuestField<std::int32_t> generator_interval_time(std::uint32_t index) const {
    return generator_field(index, 12);
  }
  constexpr GuestField<std::int32_t> generator_change_time(std::uint32_t index) const {
    return generator_field(index, 16);
  }
  // Scales the category-5 (regulator 1) or category-6 (regulator 2) systems;
  // while it is 100, the generator's next due level drop only turns it to 99.
  constexpr GuestField<std::int32_t> generator_percentage(std::uint32_t index) const {
    return generator_field(index, 20);
  }
  // The `ShipSystem` the regulator works on.
  constexpr GuestField<std::uint32_t> generator_system(std::uint32_t index) const {
    return field<std::uint32_t>(kGeneratorBytes * index + 24);
  }
  // Regulator 3: the energy store, the time its system's outage may next
  // drop, the system that takes surplus units as restoration (0: none) and
  // its settings, the first of them the charge pool of category-2 systems.
  constexpr GuestField<std::int32_t> store() const { return field<std::int32_t>(56); }
  constexpr GuestField<std::int32_t> store_period() const { return field<std::int32_t>(60); }
  constexpr GuestField<std::int32_t> store_time() const { return field<std::int32_t>(64); }
  constexpr GuestField<std::uint32_t> store_system() const { return field<std::uint32_t>(68); }
  constexpr GuestField<std::int32_t> store_setting(std::uint32_t index) const {
    return field<std::int32_t>(72 + 4 * index);
  }
  constexpr GuestField<std::int32_t> demand_sum() const { return field<std::int32_t>(96); }
  constexpr GuestField<std::int32_t> load_sum() const { return field<std::int32_t>(100); }

 private:
  constexpr GuestField<std::int32_t> generator_field(std::uint32_t index,
                                                     std::uint32_t offset) const {
    return field<std::int32_t>(kGeneratorBytes * index + offset);
  }
};

// `ShipSystemSet`: a ship's systems, its hit lists and its regulators.
class ShipSystemSet : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 248;
  static constexpr std::uint32_t kNameBytes = 32;
  static constexpr std::int32_t kPlayerSystems = 35;
  static constexpr std::int32_t kOtherSystems = 20;
  static constexpr std::uint32_t kHitLists = 8;
  static constexpr std::uint32_t kRegulators = 3;
  static constexpr std::uint32_t kStateWords = 14;
  using GuestRecord::GuestRecord;

  // Zero-ended.
  constexpr std::uint32_t name() const { return address(); }
  // `count` consecutive ShipSystem records.
  constexpr GuestField<std::uint32_t> systems() const { return field<std::uint32_t>(32); }
  constexpr GuestField<std::int32_t> count() const { return field<std::int32_t>(36); }
  // System `id`, an index below `count`.
  ShipSystem system(std::uint32_t id) const {
    return ShipSystem(systems().get() + ShipSystem::kBytes * id);
  }
  // Heads of the `SystemCategoryList`s.
  constexpr GuestField<std::uint32_t> hit_list(std::uint32_t index) const {
    return field<std::uint32_t>(40 + 4 * index);
  }
  // The `ShipRecord` that carries it, 0 for the player's set between scenes.
  constexpr GuestField<std::uint32_t> owner() const { return field<std::uint32_t>(76); }
  // 2 for the player's set, else its ship's kind.
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(80); }
  // When the frame step next runs the damage check (a clock value).
  constexpr GuestField<std::int32_t> gauge_time() const { return field<std::int32_t>(84); }
  constexpr SystemRegulatorBlock regulators() const { return record<SystemRegulatorBlock>(88); }
  // The percentage of regulators 1 and 2 (100 at creation), and the system
  // that regulator `index` (0 to 2) works on.
  constexpr GuestField<std::int32_t> regulator_percentage(std::uint32_t index) const {
    return regulators().generator_percentage(index);
  }
  constexpr GuestField<std::uint32_t> regulator_system(std::uint32_t index) const {
    return index < SystemRegulatorBlock::kGenerators ? regulators().generator_system(index)
                                                     : regulators().store_system();
  }
  constexpr GuestField<std::int32_t> state_word(std::uint32_t index) const {
    return field<std::int32_t>(192 + 4 * index);
  }
  // 1 attacker, 2 target.
  constexpr GuestField<std::int32_t> combat_role() const { return state_word(0); }
  // Mask of the ship events already fired.
  constexpr GuestField<std::int32_t> fired_events() const { return state_word(2); }
  // The frame step's sums over the systems: outages and their maxima, and the
  // values and their maxima of every system but the regulated categories 5
  // and 6. The damage check reads them a frame later.
  constexpr GuestField<std::int32_t> outage_sum() const { return state_word(7); }
  constexpr GuestField<std::int32_t> outage_max_sum() const { return state_word(8); }
  constexpr GuestField<std::int32_t> value_sum() const { return state_word(9); }
  constexpr GuestField<std::int32_t> value_max_sum() const { return state_word(10); }
  // The damage check's outage and value percentages of those sums, and the
  // overall condition (0 to 100).
  constexpr GuestField<std::int32_t> outage_pct() const { return state_word(11); }
  constexpr GuestField<std::int32_t> value_pct() const { return state_word(12); }
  constexpr GuestField<std::int32_t> overall_condition() const { return state_word(13); }
  // Two signed bytes of its ship's scene object (+49 and +50), taken when
  // the scene is started.
  constexpr GuestField<std::int32_t> scene_object_value(std::uint32_t index) const {
    return state_word(4 + index);
  }
};

// ---------------------------------------------------------------------------
// The space screens

// One panel of a screen: its `PanelElement` records, 84 bytes each.
class SpacePanel : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> element_count() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> elements() const { return field<std::uint32_t>(4); }
};

// The tag of a valid Mode7Screen.
inline constexpr std::uint8_t kMode7ScreenTag = 207;

// `Mode7Screen`: the space view with the 3D window, the scanner and six
// panel views, made at game start.
class Mode7Screen : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 172;
  static constexpr std::uint32_t kPanels = 6;
  using GuestRecord::GuestRecord;

  // 1 after start-up and tear-down, 0 while the screen is set up.
  constexpr GuestField<std::uint32_t> not_set_up() const { return field<std::uint32_t>(0); }
  // The items of the panel bitmap bundle, 0 while not loaded.
  constexpr GuestField<std::uint32_t> bitmap_items() const { return field<std::uint32_t>(12); }
  constexpr SpacePanel panel(std::uint32_t view) const {
    return record<SpacePanel>(20 + SpacePanel::kBytes * view);
  }
  // 1: the scanner layout; 0: the wide 3D view.
  constexpr GuestField<std::uint8_t> scanner_shown() const { return field<std::uint8_t>(116); }
  // Computer control of the player's ship: 1 on.
  constexpr GuestField<std::uint8_t> computer_control() const { return field<std::uint8_t>(117); }
  // The panel item tables.
  constexpr GuestField<std::uint32_t> picture_items() const { return field<std::uint32_t>(120); }
  constexpr GuestField<std::uint32_t> view_button_items() const {
    return field<std::uint32_t>(124);
  }
  // A table word that the panel builder sets to 0.
  constexpr GuestField<std::uint32_t> unused_table() const { return field<std::uint32_t>(128); }
  constexpr GuestField<std::uint32_t> text_items() const { return field<std::uint32_t>(132); }
  constexpr GuestField<std::uint32_t> gauge_items() const { return field<std::uint32_t>(136); }
  constexpr GuestField<std::uint32_t> button_items() const { return field<std::uint32_t>(140); }
  constexpr GuestField<std::uint32_t> toggle_item() const { return field<std::uint32_t>(144); }
  constexpr GuestField<std::uint32_t> anim_items() const { return field<std::uint32_t>(148); }
  constexpr GuestField<std::uint32_t> info_items() const { return field<std::uint32_t>(152); }
  constexpr GuestField<std::uint32_t> profile_items() const { return field<std::uint32_t>(156); }
  constexpr GuestField<std::uint32_t> slot_items() const { return field<std::uint32_t>(160); }
  // Its `Mode7SoundSet`.
  constexpr GuestField<std::uint32_t> sound_set() const { return field<std::uint32_t>(164); }
  // kMode7ScreenTag while valid.
  constexpr GuestField<std::uint8_t> tag() const { return field<std::uint8_t>(168); }
};

// `Mode7SoundSet`: seven `SoundEntry` records of the mode-7 panels.
class Mode7SoundSet : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 28;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> sound(std::uint32_t index) const {
    return field<std::uint32_t>(4 * index);
  }
};

// `Mode9Screen`: the full-screen page of the player's ship systems.
class Mode9Screen : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 204;
  static constexpr std::uint32_t kPanels = 5;
  using GuestRecord::GuestRecord;

  // 1 after start-up and tear-down, 0 while the screen is set up.
  constexpr GuestField<std::uint8_t> not_set_up() const { return field<std::uint8_t>(0); }
  // The mouse of both space screens.
  constexpr MouseInput mouse() const { return record<MouseInput>(4); }
  constexpr SpacePanel panel(std::uint32_t index) const {
    return record<SpacePanel>(52 + SpacePanel::kBytes * index);
  }
  // The item addresses of the mode-9 bitmap bundle.
  constexpr GuestField<std::uint32_t> bitmap_table() const { return field<std::uint32_t>(132); }
  // Click sounds of the five panel buttons and of the three buttons.
  constexpr GuestField<std::uint32_t> panel_button_sound() const {
    return field<std::uint32_t>(136);
  }
  constexpr GuestField<std::uint32_t> button_sound() const { return field<std::uint32_t>(140); }
  // Computer control on this screen: 1 on.
  constexpr GuestField<std::uint8_t> computer_control() const { return field<std::uint8_t>(172); }
  // The panel item tables.
  constexpr GuestField<std::uint32_t> picture_items() const { return field<std::uint32_t>(176); }
  constexpr GuestField<std::uint32_t> panel_button_items() const {
    return field<std::uint32_t>(180);
  }
  constexpr GuestField<std::uint32_t> rect_items() const { return field<std::uint32_t>(184); }
  constexpr GuestField<std::uint32_t> text_items() const { return field<std::uint32_t>(188); }
  constexpr GuestField<std::uint32_t> gauge_table() const { return field<std::uint32_t>(192); }
  constexpr GuestField<std::uint32_t> button_items() const { return field<std::uint32_t>(196); }
  constexpr GuestField<std::uint32_t> toggle_item() const { return field<std::uint32_t>(200); }
};

// `GaugeItem`: a gauge of a panel, drawn 120 x 18 pixels from its corner.
class GaugeItem : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 48;
  using GuestRecord::GuestRecord;

  // Percentages, clamped to 0..100 when drawn: a beam mount's charge and
  // shot length, a launcher's ammunition and volley size.
  constexpr GuestField<std::int32_t> first_value() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> second_value() const { return field<std::int32_t>(4); }
  // The values last drawn; -1 forces a redraw.
  constexpr GuestField<std::int32_t> drawn_first_value() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> drawn_second_value() const {
    return field<std::int32_t>(12);
  }
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(20); }
  // Style bits.
  constexpr GuestField<std::uint8_t> flags() const { return field<std::uint8_t>(24); }
  constexpr GuestField<std::uint8_t> flags2() const { return field<std::uint8_t>(25); }
  constexpr GuestField<std::int32_t> work_word() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::uint32_t> bitmap() const { return field<std::uint32_t>(40); }
  // The `ShipSystem` it shows.
  constexpr GuestField<std::uint32_t> system() const { return field<std::uint32_t>(44); }
};

// The kind of a shot that never accelerates or steers; every other kind is
// guided.
inline constexpr std::uint8_t kUnguidedShot = 0;

// `SpaceShot`: a projectile in flight.
class SpaceShot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 88;
  static constexpr std::uint32_t kTableEntries = 100;
  // No more are in use at once.
  static constexpr std::uint32_t kMostInFlight = 99;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint8_t> in_use() const { return field<std::uint8_t>(1); }
  // Space units per unit of frame time.
  constexpr GuestField<std::int32_t> speed() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> frame() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> frame_count() const { return field<std::int32_t>(16); }
  // Nearer its target than this, the shot steers.
  constexpr GuestField<std::int32_t> homing_distance() const { return field<std::int32_t>(20); }
  // It waits until the clock reaches the launch time, steers after the
  // homing time, and ends once the clock is past the expiry.
  constexpr GuestField<std::int32_t> launch_time() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::int32_t> homing_time() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::int32_t> expiry() const { return field<std::int32_t>(32); }
  // World axes.
  constexpr Vec3f position() const { return record<Vec3f>(36); }
  // Heading, pitch and roll.
  constexpr AngleTriple angles() const { return record<AngleTriple>(60); }
  // The shooter's projectile sprite instance and `Object3D`, shared by all
  // its shots.
  constexpr GuestField<std::uint32_t> sprite_instance() const { return field<std::uint32_t>(72); }
  constexpr GuestField<std::uint32_t> shooter() const { return field<std::uint32_t>(76); }
  constexpr GuestField<std::uint32_t> target() const { return field<std::uint32_t>(80); }
  constexpr GuestField<std::uint32_t> object() const { return field<std::uint32_t>(84); }
};

// `BackdropPoint`: a point of the space view's backdrop.
class BackdropPoint : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  static constexpr std::uint32_t kTableEntries = 1500;
  using GuestRecord::GuestRecord;

  // 0 to 12.
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(0); }
  constexpr GuestField<float> x() const { return field<float>(4); }
  constexpr GuestField<float> y() const { return field<float>(8); }
};

// `SpaceViewLayout`: the 3D window of the mode-7 screen.
class SpaceViewLayout : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> left() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> top() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> right() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> bottom() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> width() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::int32_t> height() const { return field<std::int32_t>(20); }
  // Of the top-left pixel in the frame.
  constexpr GuestField<std::int32_t> frame_offset() const { return field<std::int32_t>(24); }

  // Left, top, right, bottom, width, height and frame offset.
  using Values = std::array<std::int32_t, 7>;
  void set(const Values& values) const {
    const GuestField<std::int32_t> fields[] = {left(),  top(),    right(),       bottom(),
                                               width(), height(), frame_offset()};
    for (std::size_t i = 0; i < values.size(); ++i) fields[i].set(values[i]);
  }
};
// The mode-7 screen's 3D view beside the scanner, and across the screen
// without it.
inline constexpr SpaceViewLayout::Values kScannerViewValues = {319, 23, 639, 243, 320, 220, 15039};
inline constexpr SpaceViewLayout::Values kWideViewValues = {0, 19, 640, 296, 641, 278, 12160};

// ---------------------------------------------------------------------------
// Space sound effects

// `SoundEffect`: one of the numbered effects of the game's data. Only the
// next-allowed time changes while the game runs.
class SoundEffect : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 20;
  using GuestRecord::GuestRecord;

  // Its pan in the group table, and the group that plays one sound at a time.
  constexpr GuestField<std::int32_t> group() const { return field<std::int32_t>(0); }
  // The sound resource streamed by name while `loaded_sound` is 0.
  constexpr GuestField<std::uint32_t> name() const { return field<std::uint32_t>(4); }
  // A `SoundEntry` played instead of the name, 0 for none.
  constexpr GuestField<std::uint32_t> loaded_sound() const { return field<std::uint32_t>(8); }
  // The effect starts only once the clock has reached it.
  constexpr GuestField<std::int32_t> next_allowed() const { return field<std::int32_t>(12); }
  // Clock units added to the retrigger time of a direct play.
  constexpr GuestField<std::int32_t> extra_delay() const { return field<std::int32_t>(16); }
};

// Effect ids run from 0 to kSoundEffects - 1.
inline constexpr std::int32_t kSoundEffects = 132;
inline constexpr bool is_sound_effect_id(std::int32_t id) { return id >= 0 && id < kSoundEffects; }
inline constexpr SoundEffect sound_effect(std::int32_t id) {
  return SoundEffect(0x564C4C + SoundEffect::kBytes * static_cast<std::uint32_t>(id));
}

// What a sound channel holds (its +4): the kind of sound that started it.
inline constexpr std::int32_t kChannelEmpty = -1;
inline constexpr std::int32_t kChannelLoadedSound = 1;
inline constexpr std::int32_t kChannelOwnStream = 2;
inline constexpr std::int32_t kChannelLentStream = 4;
inline constexpr std::int32_t kChannelOwnLoopingStream = 5;
// The group of a channel that holds none.
inline constexpr std::int32_t kNoSoundGroup = -1;

// `SoundChannel`: one of the three channels the space effects play on.
class SoundChannel : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 20;
  using GuestRecord::GuestRecord;

  // The `SoundEntry` it plays; 0 when the channel is free.
  constexpr GuestField<std::uint32_t> sound() const { return field<std::uint32_t>(0); }
  // kChannelEmpty or the kind of its sound.
  constexpr GuestField<std::int32_t> state() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> start_time() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> group() const { return field<std::int32_t>(12); }
  // A `ListNode` list of `SoundRequest`s that start on it in turn, 0 when
  // empty.
  constexpr GuestField<std::uint32_t> requests() const { return field<std::uint32_t>(16); }

  // Its sound is a stream it opened and must release.
  bool owns_stream() const {
    return state().get() == kChannelOwnStream || state().get() == kChannelOwnLoopingStream;
  }
};

inline constexpr std::int32_t kSoundChannels = 3;
inline constexpr SoundChannel sound_channel(std::int32_t channel) {
  return SoundChannel(0x564BE4 + SoundChannel::kBytes * static_cast<std::uint32_t>(channel));
}
// The channel of the last sound started by kind, -1 for none.
inline constexpr GuestField<std::int32_t> kSelectedSoundChannel{0x564BE0};
// Of the game's data: the pan of each effect group.
inline constexpr GuestField<std::int32_t> sound_group_pan(std::int32_t group) {
  return GuestField<std::int32_t>(0x564C20 + 4 * static_cast<std::uint32_t>(group));
}

// `SoundRequest`: an effect waiting in a channel's list or in the delayed
// list; a block of its own held by a list node.
class SoundRequest : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  // Delayed list only: played once the clock has passed it.
  constexpr GuestField<std::int32_t> due_time() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> effect() const { return field<std::int32_t>(4); }
  // Delayed list only: 1 lets the effect take over a busy channel.
  constexpr GuestField<std::uint8_t> take_over() const { return field<std::uint8_t>(8); }
};

// The delayed requests, and the count of channel requests queued and not yet
// taken (requests discarded with their channel stay counted).
inline constexpr GuestField<std::uint32_t> kDelayedSoundRequests{0x610D4C};
inline constexpr GuestField<std::int32_t> kPendingChannelRequests{0x610D50};

// ---------------------------------------------------------------------------
// Globals

// A list of `SpaceSceneRecord`s, one per scene of the space location.
inline constexpr GuestField<std::uint32_t> kSpaceSceneList{0x611384};
// One i32 per ship kind (13).
inline constexpr GuestField<std::int32_t> ship_kind_count(std::uint32_t kind) {
  return GuestField<std::int32_t>(0x61138C + 4 * kind);
}
// The letter of the extra ship of kind 10.
inline constexpr GuestField<std::uint8_t> kExtraShipLetter{0x611400};
// Of the game's data: the base name text of each ship kind, which names the
// kind's files.
inline constexpr GuestField<std::uint32_t> ship_kind_base_name(std::uint32_t kind) {
  return GuestField<std::uint32_t>(0x567FF0 + 4 * kind);
}
// Picks the letter of a picture object's name.
inline constexpr GuestField<std::int32_t> kPictureObjectCounter{0x6113C0};

// The camera. Per scene index: the priority and the expiry of the last request accepted.
inline constexpr GuestField<std::int32_t> shot_request_priority(std::uint32_t scene_index) {
  return GuestField<std::int32_t>(0x6112C8 + 4 * scene_index);
}
inline constexpr GuestField<std::int32_t> shot_request_expiry(std::uint32_t scene_index) {
  return GuestField<std::int32_t>(0x6112E8 + 4 * scene_index);
}
// Of the game's data: per shot kind (19) its routine and its recorded kind.
inline constexpr std::uint32_t kShotKinds = 19;
inline constexpr GuestField<std::uint32_t> shot_kind_routine(std::uint32_t kind) {
  return GuestField<std::uint32_t>(0x567E98 + 4 * kind);
}
inline constexpr GuestField<std::int32_t> shot_kind_recorded(std::uint32_t kind) {
  return GuestField<std::int32_t>(0x567DA4 + 4 * kind);
}
// The camera tour: the clock time of its next step, the slot of the ship it
// showed last and the shot kind of the running pass over the ships (0 to 19).
inline constexpr GuestField<std::int32_t> kCameraTourTime{0x611308};
inline constexpr GuestField<std::uint32_t> kCameraTourSlot{0x61130C};
inline constexpr GuestField<std::int32_t> kCameraTourKind{0x611310};
// The orbit that the player steers: the step of its last advance, the clock
// time from which the same step may advance it again, and its angle (14-bit).
inline constexpr GuestField<std::int32_t> kOrbitLastStep{0x611314};
inline constexpr GuestField<std::int32_t> kOrbitNextStepTime{0x611318};
inline constexpr GuestField<std::uint32_t> kOrbitAngle{0x61133C};
// f32 of the game's data: the camera's distance from a ship in ship sizes;
// the scanner changes it.
inline constexpr GuestField<float> kCameraZoomFactor{0x567EE4};
// The state of the orbit shots and of the zoom-in shot, each shared by every
// shot that runs the routine; a fresh shot (state word 0) restarts it.
struct OrbitShotState {
  GuestField<std::int32_t> angle;
  GuestField<std::int32_t> counter;
  GuestField<float> distance;
};
inline constexpr OrbitShotState kOrbitShot{GuestField<std::int32_t>{0x611324},
                                           GuestField<std::int32_t>{0x611328},
                                           GuestField<float>{0x61132C}};
inline constexpr OrbitShotState kTiltedOrbitShot{GuestField<std::int32_t>{0x611334},
                                                 GuestField<std::int32_t>{0x611338},
                                                 GuestField<float>{0x611330}};
struct ZoomInShotState {
  // The distance to the subject in the previous frame.
  static constexpr GuestField<float> previous_distance{0x61131C};
  static constexpr GuestField<std::int32_t> counter{0x611320};
};
// A 44-byte copy of the SpaceCamera taken at the end of each backdrop step.
inline constexpr SpaceCamera kCameraPrevious{0x610E1C};

// Which space screens are set up (a byte).
inline constexpr GuestField<std::uint8_t> kSpaceScreenFlags{0x610DF4};
inline constexpr std::uint8_t kMode9SetUp = 0x01;
inline constexpr std::uint8_t kMode7FromMode9 = 0x02;
inline constexpr std::uint8_t kSpaceSceneSetUp = 0x04;
inline constexpr std::uint8_t kMode9FromMode7 = 0x08;
// The space screen showing: the mode-7 screen or the mode-9 screen.
inline constexpr GuestField<std::int32_t> kCurrentSpaceScreen{0x567744};
inline constexpr std::int32_t kMode7SpaceScreen = 7;
inline constexpr std::int32_t kMode9SpaceScreen = 9;

// f32 of the game's data: the frame time is the elapsed ticks over it.
inline constexpr GuestField<float> kTicksPerFrameTime{0x4FB7A2};

// 0 full; 2 or more: drawn small and scaled up.
inline constexpr GuestField<std::int32_t> kViewDetailLevel{0x610E08};
// Clock time to leave for the in-game menu; 0 when not armed.
inline constexpr GuestField<std::int32_t> kSpaceLeaveRequest{0x610D8C};
inline constexpr GuestField<std::int32_t> kSpacePanelsLocked{0x610DC0};
// A byte: while set, locking and unlocking all panels change nothing.
inline constexpr GuestField<std::uint8_t> kPanelLockHold{0x610D54};
// A byte: 0 until the category-7 state was applied in this visit.
inline constexpr GuestField<std::uint8_t> kCategory7Applied{0x610D58};
// 0 to 4.
inline constexpr GuestField<std::int32_t> kCurrentSystemProfile{0x610D5C};
// Bytes: the player's category-1/2 systems (also the kind of the player's
// shots) and category-7 group are switched on.
inline constexpr GuestField<std::uint8_t> kCategory12On{0x610D60};
inline constexpr GuestField<std::uint8_t> kCategory7On{0x610D61};
// The loaded system-profile resources, 0 when not loaded.
inline constexpr std::uint32_t kSystemProfiles = 5;
inline constexpr GuestField<std::uint32_t> system_profile_slot(std::uint32_t profile) {
  return GuestField<std::uint32_t>(0x610D64 + 4 * profile);
}
// The game setting that the game menu calls its level: 0 computer control on
// both screens, 1 on the mode-9 screen only, 2 off.
inline constexpr GuestField<std::int32_t> kComputerControlOption{kMenuLevelSetting};
// The option value each runner saw last.
inline constexpr GuestField<std::int32_t> kMode7LastOption{0x56642C};
inline constexpr GuestField<std::int32_t> kMode9LastOption{0x561360};
// Scene numbers: the one to start and the running one; -1 for none.
inline constexpr GuestField<std::int32_t> kSpaceSceneToStart{0x567F8C};
inline constexpr GuestField<std::int32_t> kRunningSpaceScene{0x566430};
// A byte: the mode-9 loop skips its timed simulation step.
inline constexpr GuestField<std::uint8_t> kMode9Hold{0x610AE4};
inline constexpr MouseInput kMode7Mouse{0x610DC4};
// `ResourceBundle`s of the two screens' bitmaps, 0 when none.
inline constexpr GuestField<std::uint32_t> kPanelBitmapBundle{0x610DFC};
inline constexpr GuestField<std::uint32_t> kMode9BitmapBundle{0x610AF0};

// The shots in flight.
inline constexpr GuestField<std::uint32_t> kSpaceShotTable{0x610E98};
inline constexpr GuestField<std::int32_t> kSpaceShotsInFlight{0x610E90};
// The player's volley spread, 0 to 2070.
inline constexpr GuestField<std::int32_t> kVolleySpread{0x610E94};

// The backdrop.
inline constexpr GuestField<std::int32_t> kBackdropPointsOff{0x610E48};
inline constexpr GuestField<std::uint32_t> kBackdropPoints{0x610E4C};
inline constexpr SpaceViewLayout kSpaceViewLayout{0x56838C};

// What the end of the 3D pass and the readouts drew last.
inline constexpr GuestField<std::int32_t> hr_end_last_value(std::uint32_t launcher) {
  return GuestField<std::int32_t>(0x610E50 + 4 * launcher);
}
inline constexpr std::uint32_t kHrEndText = 0x610E58;
inline constexpr GuestField<std::int32_t> beam_readout_system_value(std::uint32_t mount) {
  return GuestField<std::int32_t>(0x610E60 + 4 * mount);
}
inline constexpr GuestField<std::int32_t> beam_readout_charge(std::uint32_t mount) {
  return GuestField<std::int32_t>(0x610E78 + 4 * mount);
}
struct ReadoutCache {
  static constexpr GuestField<std::int32_t> value{0x610AD4};
  static constexpr GuestField<std::int32_t> down_level{0x610AD8};
  static constexpr GuestField<std::uint32_t> system{0x610ADC};
};

// Hit messages: the scene index of the ship last hit, and per scene index
// the time before which no further shield message is posted.
inline constexpr GuestField<std::int32_t> kHitMessagePanel{0x562A24};
inline constexpr GuestField<std::int32_t> hit_message_time(std::uint32_t scene_index) {
  return GuestField<std::int32_t>(0x610AF4 + 4 * scene_index);
}
inline constexpr GuestField<std::int32_t> projectile_message_time(std::uint32_t scene_index) {
  return GuestField<std::int32_t>(0x610B14 + 4 * scene_index);
}

// The selected display-slot row of view 4, 0 to 6, -1 for none.
inline constexpr GuestField<std::int32_t> kSelectedSlotRow{0x5680F0};

// `DisplaySlot`: a line of view 4's list, a group of the player's ship AI
// program or an entry of a group.
class DisplaySlot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  static constexpr std::int32_t kEntry = 1;
  static constexpr std::int32_t kGroup = 2;

  // kEntry or kGroup; 0 once a group is being freed.
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(0); }
  // A group's entries are listed after it while it is open (1); 0 for an
  // entry.
  constexpr GuestField<std::int32_t> open() const { return field<std::int32_t>(4); }
  // The `DisplaySlotSource` the line shows; it identifies the slot.
  constexpr GuestField<std::uint32_t> key() const { return field<std::uint32_t>(8); }
  // A group's `ListNode` list of its entries, in the order of adding; 0 for
  // an entry.
  constexpr GuestField<std::uint32_t> entries() const { return field<std::uint32_t>(12); }
};

// `DisplaySlotSource`: what a display slot shows, an operand block of the
// ship AI program that added the slot; the program owns it.
class DisplaySlotSource : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> id() const { return field<std::int32_t>(4); }
  // A line whose source counts 0 or less shows empty.
  constexpr GuestField<std::int32_t> count() const { return field<std::int32_t>(12); }
  // The line's zero-ended text.
  constexpr std::uint32_t text() const { return address() + 16; }
};

// The display list of view 4.
struct DisplaySlotState {
  // While set, switching the player's AI control on or off does nothing.
  static constexpr GuestField<std::int32_t> control_lock{0x6113C4};
  // The group that receives new entries, 0 for none.
  static constexpr GuestField<std::uint32_t> current_group{0x6113C8};
  // `ListNode` lists: the groups in the order of adding, and the lines
  // shown, rebuilt from them (it does not own its slots).
  static constexpr GuestField<std::uint32_t> groups{0x6113CC};
  static constexpr GuestField<std::uint32_t> visible{0x6113D0};
  // The index in the visible list of the first line shown.
  static constexpr GuestField<std::int32_t> first_shown{0x6113D4};
};

// The confirmation box's picture bundle (a `ResourceBundle`) and its table
// of picture addresses, 0 while not loaded.
struct ConfirmBoxState {
  static constexpr GuestField<std::uint32_t> bundle{0x6113D8};
  static constexpr GuestField<std::uint32_t> pictures{0x6113DC};
};
inline constexpr GuestField<std::int32_t> kReadoutRefresh{0x567EEC};
// A byte, the scene flag: set when a scene starts and cleared when it holds
// one of a few marked objects. While set, the selection cue plays its effect
// for a ship of kind 0 and ships of two kinds sound as they appear.
inline constexpr GuestField<std::uint8_t> kSelectionCueSound{0x567F90};

// The panel item tables of the game's data.
struct PanelItemTables {
  static constexpr std::uint32_t mode7_text_items = 0x566434;
  static constexpr std::uint32_t mode7_profile_items = 0x5665D8;
  static constexpr std::uint32_t mode7_info_items = 0x566664;
  static constexpr std::uint32_t mode7_anim_items = 0x566734;
  static constexpr std::uint32_t mode7_toggle_item = 0x566934;
  static constexpr std::uint32_t mode7_gauge_items = 0x56699C;
  static constexpr std::uint32_t mode7_view_button_items = 0x566B1C;
  static constexpr std::uint32_t mode7_slot_items = 0x566C9C;
  static constexpr std::uint32_t mode7_button_items = 0x566F04;
  static constexpr std::uint32_t mode7_picture_items = 0x567604;
  static constexpr std::uint32_t mode9_button_items = 0x562084;
  static constexpr std::uint32_t mode9_toggle_item = 0x562144;
  static constexpr std::uint32_t mode9_text_items = 0x5621AC;
  static constexpr std::uint32_t mode9_picture_items = 0x562648;
  static constexpr std::uint32_t mode9_panel_button_items = 0x5627B4;
  static constexpr std::uint32_t mode9_rect_items = 0x5628F4;
};
// The 70 gauges of the ship-systems page.
inline constexpr std::uint32_t kShipSystemGauges = 70;
inline constexpr GaugeItem ship_system_gauge(std::uint32_t index) {
  return GaugeItem(0x561364 + GaugeItem::kBytes * index);
}

// ---------------------------------------------------------------------------
// Command keys and the ship view's settings

// The sixteen space commands, each bound to one key code (a scan code << 8).
inline constexpr std::uint32_t kCommandKeyCount = 16;
inline constexpr GuestField<std::uint32_t> command_key(std::uint32_t command) {
  return GuestField<std::uint32_t>(0x611404 + 4 * command);
}
// Of the game's data: the command's name text.
inline constexpr GuestField<std::uint32_t> command_name(std::uint32_t command) {
  return GuestField<std::uint32_t>(0x568344 + 4 * command);
}
// Of the game's data: the keys that may be bound, the first sixteen the
// commands' defaults, and the name text of each.
inline constexpr std::uint32_t kBindableKeys = 74;
inline constexpr GuestField<std::uint32_t> bindable_key(std::uint32_t index) {
  return GuestField<std::uint32_t>(0x5680F4 + 4 * index);
}
inline constexpr GuestField<std::uint32_t> bindable_key_name(std::uint32_t index) {
  return GuestField<std::uint32_t>(0x56821C + 4 * index);
}
// The loop counter of the key lookup: the command found, or 16.
inline constexpr GuestField<std::uint32_t> kKeyLookupIndex{0x6113E0};

// The four settings that the ship view edits and the keys file keeps; the
// points value lies in the game's data.
struct ShipViewSettings {
  static constexpr GuestField<std::uint32_t> detail{0x611488};
  static constexpr GuestField<std::uint32_t> points{0x568384};
  static constexpr GuestField<std::uint32_t> shading{0x61148C};
  static constexpr GuestField<std::uint32_t> marker{0x611484};
};
// The drawing flags that a new ship's nearest model entry takes.
inline constexpr GuestField<std::uint32_t> kShipShadingFlags{0x611388};
// A byte of the game's data: the selected ship is marked.
inline constexpr GuestField<std::uint8_t> kSelectedShipMarker{0x567F91};

// The ship view's three UI sounds (`SoundEntry` pointers) and the clock time
// from which each may play again.
inline constexpr std::uint32_t kShipViewUiSounds = 3;
inline constexpr GuestField<std::uint32_t> ship_view_ui_sound(std::uint32_t sound) {
  return GuestField<std::uint32_t>(0x611498 + 4 * sound);
}
inline constexpr GuestField<std::int32_t> ship_view_ui_sound_time(std::uint32_t sound) {
  return GuestField<std::int32_t>(0x6113E8 + 4 * sound);
}

// ---------------------------------------------------------------------------
// Message panels

// `MessagePanel`: a ring of short text lines about one ship; the line at
// `shown_index` is the newest one on screen, `write_index` the one the next
// post fills.
class MessagePanel : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 780;
  static constexpr std::int32_t kLines = 15;
  static constexpr std::uint32_t kLineBytes = 51;
  // A line's last byte stays 0.
  static constexpr std::uint32_t kLineChars = kLineBytes - 1;
  using GuestRecord::GuestRecord;

  constexpr std::uint32_t line(std::int32_t index) const {
    return address() + kLineBytes * static_cast<std::uint32_t>(index);
  }
  // The game-clock time from which the next scroll step may happen.
  constexpr GuestField<std::int32_t> scroll_time() const { return field<std::int32_t>(768); }
  constexpr GuestField<std::int32_t> write_index() const { return field<std::int32_t>(772); }
  constexpr GuestField<std::int32_t> shown_index() const { return field<std::int32_t>(776); }
};

// The panels of all ships in one block, panel n at block + n * 780; 0 while
// none is allocated.
inline constexpr std::int32_t kMessagePanels = 11;
inline constexpr std::uint32_t kMessagePanelBlockBytes = MessagePanel::kBytes * kMessagePanels;
inline constexpr GuestField<std::uint32_t> kMessagePanelBlock{0x611370};
// Posts to panel n are dropped while bit n % 32 is set.
inline constexpr GuestField<std::uint32_t> kMessagePanelMuteMask{0x61137C};

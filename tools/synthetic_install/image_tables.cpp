/*
 * Fills guest memory with the jump, handler and data tables that the game's routines index.
 * Entries that lead to a whole routine are resolved with guest_address_of from a GameFn, while
 * cases inside a routine are written as plain guest addresses. Each public function writes its own
 * tables and keeps no state between calls, but the guest memory must be writable beforehand. An
 * entry's position is its meaning, so reordering a list changes which case a value selects.
 */
#include "tools/synthetic_install/image_tables.h"
#include "tools/synthetic_install/location_tables.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/interface/control_events.h"
#include "game/interface/modal_dialog.h"
#include "game/resources/inflate_state.h"
#include "game/screen/frame_globals.h"
#include "game/screen/video_modes.h"
#include "game/location_objects/object_actions.h"
#include "game/location_objects/pending_actions.h"
#include "game/locations/view_clicks.h"
#include "game/scripts/due_events.h"
#include "game/pictures/scene_update.h"
#include "game/planets/world_locations.h"
#include "game/scripts/due_events.h"
#include "game/scripts/object_group.h"
#include "game/scripts/script_interpreter.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// One sprite script command and its routine. The word needs at least four characters, because
// opcode_word reads exactly four.
struct TableEntry {
  const char* word;
  GameFn handler;
};

// Ascending by value; "DAGA", "EXAT", "MARK", "MASK" and "PAUS" stand for
// the five words whose letters only the image holds.
constexpr std::array<TableEntry, 26> kOpcodeTable = {{
    {"BSON", GameFn::sprite_script_bson}, {"COMP", GameFn::sprite_script_comp},
    {"DAGA", GameFn::sprite_script_sample}, {"EXAT", GameFn::sprite_script_end},
    {"JUMP", GameFn::sprite_script_jump}, {"LIST", GameFn::sprite_script_list},
    {"MARK", GameFn::sprite_script_mark}, {"MASK", GameFn::sprite_script_mask},
    {"MOVE", GameFn::sprite_script_move}, {"MPOS", GameFn::sprite_script_mpos},
    {"OBJS", GameFn::sprite_script_objs}, {"PAUS", GameFn::sprite_script_end},
    {"PLAY", GameFn::sprite_script_play}, {"POSN", GameFn::sprite_script_posn},
    {"RAND", GameFn::sprite_script_rand}, {"RGBP", GameFn::sprite_script_rgbp},
    {"RPOS", GameFn::sprite_script_rpos}, {"SCOM", GameFn::sprite_script_scom},
    {"SETF", GameFn::sprite_script_setf}, {"SETI", GameFn::sprite_script_seti},
    {"SILE", GameFn::sprite_script_sile}, {"SNDF", GameFn::sprite_script_sndf},
    {"SNDW", GameFn::sprite_script_sndw}, {"STAT", GameFn::sprite_script_stat},
    {"TIME", GameFn::sprite_script_time}, {"UNSE", GameFn::sprite_script_unse},
}};

// Indexed by action kind; kinds 5 and 6 share the talk body. A list shorter than kActionKindCount
// would still compile and leave zero-valued handlers at its end, so a new kind needs its entry
// here.
constexpr GameFn kBodyOfKind[kActionKindCount] = {GameFn::object_action_use,
                                                  GameFn::object_action_scripts,
                                                  GameFn::object_action_scripts_or_talk,
                                                  GameFn::object_action_scripts_2,
                                                  GameFn::object_action_walk,
                                                  GameFn::object_action_talk,
                                                  GameFn::object_action_talk};
// Ordered by pending mode, not by address: mode 1's body at 0x4AA79D lies above mode 2's at
// 0x4AA6B4, so the list must not be sorted.
constexpr std::uint32_t kModeBodies[] = {0x4AA4DD, 0x4AA79D, 0x4AA6B4, 0x4AA86D};

// The tables of the ship systems' level changes and the cases they name, in
// the order of the game's code.
constexpr std::uint32_t kCategoryLevelCaseTable = 0x46EECC;
// The mode is the index: mode 2 reads the word at 0x46EECC + 8 and goes to 0x46EE6E.
constexpr std::array<std::uint32_t, 4> kCategoryLevelCases = {0x46EE39, 0x46EE4F, 0x46EE6E,
                                                              0x46EE9B};
constexpr std::uint32_t kOneLevelCaseTable = 0x46F0C8;
constexpr std::array<std::uint32_t, 4> kOneLevelCases = {0x46F06B, 0x46F07A, 0x46F088, 0x46F0A7};

// Widths in bits of the first table lookup when a block brings its own codes: 9 bits select among
// 512 entries, and the 6 bits for distances among 64.
constexpr std::int32_t kDynamicLiteralRootWidth = 9;
constexpr std::int32_t kDynamicDistanceRootWidth = 6;
// Larger than any real count of extra bits in the tables below, whose highest is 13, so it cannot
// be mistaken for one.
constexpr std::uint16_t kInvalidRow = 99;

// The element type sets both the width of each write and the step between entries: 16-bit values
// lie 2 bytes apart, 32-bit ones 4. The array's type must therefore match the size the game reads.
template <std::size_t N, typename T>
void poke_table(std::uint32_t address, const std::array<T, N>& values) {
  for (std::size_t i = 0; i < N; ++i) guest_write<T>(address + sizeof(T) * i, values[i]);
}

// The first letter ends up in the highest byte, so "BSON" becomes 0x42534F4E. Numeric order of the
// words is thus the alphabetical order of their letters, which is how kOpcodeTable is kept
// ascending.
std::uint32_t opcode_word(const char* letters) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(letters[i]);
  return value;
}

}  // namespace

// Both loops take their length from the address arrays, so a case added there is written here
// without further change.
void poke_control_case_tables() {
  for (std::uint32_t i = 0; i < kEventKindCaseAddresses.size(); ++i)
    wr32(kEventKindCases + 4 * i, kEventKindCaseAddresses[i]);
  for (std::uint32_t i = 0; i < kDialogModeCaseAddresses.size(); ++i)
    wr32(kDialogModeCases + 4 * i, kDialogModeCaseAddresses[i]);
}

void poke_sprite_script_opcode_table() {
  // The 26 words take 104 bytes (0x68) and end exactly at kHandlers. A 27th word would overwrite
  // the first handler, so the table cannot grow in place.
  constexpr std::uint32_t kWords = 0x4260AC;
  constexpr std::uint32_t kHandlers = 0x426114;
  for (std::uint32_t i = 0; i < kOpcodeTable.size(); ++i) {
    wr32(kWords + 4 * i, opcode_word(kOpcodeTable[i].word));
    wr32(kHandlers + 4 * i, guest_address_of(kOpcodeTable[i].handler));
  }
  // Slot 26, at 0x42617C, is one past the last handler that has a word; it catches the words that
  // match none.
  wr32(kHandlers + 4 * 26, guest_address_of(GameFn::sprite_script_skip));
}

// The slot number is the index in kOpcodeHandlerFunctions, whose order must therefore stay that of
// the script opcodes.
void poke_script_opcode_table() {
  for (std::uint32_t slot = 0; slot < kOpcodeHandlerFunctions.size(); ++slot)
    wr32(kOpcodeHandlers + 4 * slot, guest_address_of(kOpcodeHandlerFunctions[slot]));
}

void poke_object_group_tables() {
  // Selectors 4 to 6 are filled with the invalid case explicitly. Left out, they would be written
  // as address 0, and a jump through them would leave the game's code.
  poke_table(kGroupSelectorTable,
             std::array<std::uint32_t, kGroupSelectorCount>{
                 kSelectNamedObject, kSelectActingObject, kSelectAllObjects, kSelectRandomObject,
                 kSelectInvalid, kSelectInvalid, kSelectInvalid});
  // Modes 0 and 1 lead to routines with a GameFn of their own; modes 2 and 3 are addresses used as
  // they are.
  poke_table(kGroupModeTable, std::array<std::uint32_t, kGroupModeCount>{
                                  guest_address_of(GameFn::object_group_mode_lower),
                                  guest_address_of(GameFn::object_group_mode_empty),
                                  kPlaceAtPoint, kPlaceAtSpot});
}

void poke_location_music_tables() {
  constexpr std::uint32_t kTrackCases = 0x43BB4C;
  constexpr std::uint32_t kLocation5Cases = 0x43B9C8;
  poke_table(kTrackCases, std::array<std::uint32_t, 6>{0x43B4B4, 0x43B5D5, 0x43B770, 0x43B8A3,
                                                       0x43BA02, 0x43BB27});
  // Entries 0 and 7 share the case at 0x43B8AE. The seven distinct cases lie 0x23 bytes apart.
  poke_table(kLocation5Cases, std::array<std::uint32_t, 8>{0x43B8AE, 0x43B8D1, 0x43B8F4, 0x43B917,
                                                           0x43B93A, 0x43B95D, 0x43B980, 0x43B8AE});
}

void poke_scene_path_mode_table() {
  // Indexed by path mode; modes 1 and 4 both run the move case.
  const GameFn cases[] = {GameFn::scene_update_case_stand, GameFn::scene_update_case_move,
                          GameFn::scene_update_case_face_if_walking,
                          GameFn::scene_update_case_face, GameFn::scene_update_case_move};
  for (std::uint32_t mode = 0; mode < std::size(cases); ++mode)
    wr32(kScenePathModeTable + 4 * mode, guest_address_of(cases[mode]));
}

void poke_script_mode_case_table() {
  constexpr std::uint32_t kModeCases = 0x49F860;
  // Five entries of 4 bytes fill 0x49F860 to 0x49F873, and the first case starts at 0x49F874,
  // directly behind them. A sixth entry would overwrite that case's code.
  poke_table(kModeCases,
             std::array<std::uint32_t, 5>{0x49F874, 0x49F87D, 0x49F886, 0x49F88F, 0x49F898});
}

void poke_view_click_case_table() {
  // The click mode is the index: 0 looks, 1 walks, 2 talks and 3 uses.
  const GameFn cases[] = {GameFn::view_click_case_look, GameFn::view_click_case_walk,
                          GameFn::view_click_case_talk, GameFn::view_click_case_use};
  for (std::uint32_t mode = 0; mode < std::size(cases); ++mode)
    wr32(kViewClickCases + 4 * mode, guest_address_of(cases[mode]));
}

void poke_event_kind_routines() {
  // An event's kind picks its test by position, so kind 2 gets the proximity test.
  const GameFn routines[] = {GameFn::event_test_always, GameFn::event_test_period,
                             GameFn::event_test_proximity, GameFn::event_test_arm};
  for (std::uint32_t kind = 0; kind < std::size(routines); ++kind)
    wr32(kEventKindRoutines + 4 * kind, guest_address_of(routines[kind]));
}

void poke_action_tables() {
  for (std::uint32_t kind = 0; kind < kActionKindCount; ++kind)
    wr32(kActionBodies + 4 * kind, guest_address_of(kBodyOfKind[kind]));
  // The bound is the length of kModeBodies and has to change together with it.
  for (std::uint32_t mode = 0; mode < 4; ++mode)
    wr32(kPendingModeBodies + 4 * mode, kModeBodies[mode]);
}

void poke_video_driver_tables() {
  // The slots are consecutive words from kDriverSetUp. The zero in slot 5 holds its place, which
  // keeps the two cursor row routines at offsets 24 and 28.
  const std::uint32_t slots[] = {guest_address_of(GameFn::vesa_setup),
                                 guest_address_of(GameFn::vesa_shutdown),
                                 guest_address_of(GameFn::vesa_set_mode),
                                 guest_address_of(GameFn::vesa_copy_span),
                                 guest_address_of(GameFn::vesa_select_bank),
                                 0,  // read by no one
                                 guest_address_of(GameFn::vesa_draw_cursor_row),
                                 guest_address_of(GameFn::vesa_restore_cursor_row)};
  for (std::uint32_t slot = 0; slot < std::size(slots); ++slot)
    wr32(kDriverSetUp + 4 * slot, slots[slot]);
  for (std::uint32_t index = 0; index < kVideoModeCaseAddresses.size(); ++index)
    wr32(kVideoModeCases + 4 * index, kVideoModeCaseAddresses[index]);
}

namespace {

// A static-destructor record's words that the exit reads: the destructor,
// the word that says the object is constructed, and the object.
constexpr std::uint32_t kDestructor = 4, kConstructed = 8, kObject = 12;

// Leaves the constructed word at offset 8 as it is; a caller that needs it set must write it
// itself, as the world module's does.
void poke_destructor_record(std::uint32_t record, GameFn destructor, std::uint32_t object) {
  wr32(record + kDestructor, guest_address_of(destructor));
  wr32(record + kObject, object);
}

}  // namespace

// The beam effect's static-destructor record: its destructor and the effect.
// The record's object word is also the first word of the anchor table that
// follows it, object 0's first anchor; the install gives no other anchor.
void poke_beam_effect_destructor_record() {
  poke_destructor_record(kBeamEffectDestructorRecord, GameFn::beam_effect_destruct, kBeamEffect);
}

// The world module's record names the dispose of the current location, the
// one static object of the module whose type has a destructor routine. Its
// initialiser leaves the constructed word alone, so the image holds it set.
void poke_world_destructor_record() {
  poke_destructor_record(kWorldDestructorRecord, GameFn::world_location_dispose,
                         kCurrentWorldLocation.address());
  wr32(kWorldDestructorRecord + kConstructed, 1);
}

void poke_inflate_tables() {
  // This table has 32-bit entries, while the base, extra-bit and mask tables below have 16-bit
  // ones.
  poke_table(kCodeLengthOrder, std::array<std::uint32_t, 19>{16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                             11, 4, 12, 3, 13, 2, 14, 1, 15});
  // Row i belongs to length symbol 257 + i. Symbol 266 is row 9: base 13 with 1 extra bit, so it
  // covers lengths 13 and 14. Row 28 is the longest match, 258, with no extra bits.
  poke_table(kLengthBases,
             std::array<std::uint16_t, 31>{3,  4,  5,  6,  7,  8,  9,   10,  11,  13,  15,
                                           17, 19, 23, 27, 31, 35, 43,  51,  59,  67,  83,
                                           99, 115, 131, 163, 195, 227, 258, 0, 0});
  poke_table(kLengthExtraBits,
             std::array<std::uint16_t, 31>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                           3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0,
                                           kInvalidRow, kInvalidRow});
  // Indexed by distance symbol, and paired row by row with the extra bits below. Symbol 10 has
  // base 33 and 4 extra bits, so it covers 33 to 48, and symbol 11 goes on at 49. The last row
  // reaches 24577 + 8191 = 32768, the full window.
  poke_table(kDistanceBases,
             std::array<std::uint16_t, 30>{1,    2,    3,    4,    5,    7,     9,     13,
                                           17,   25,   33,   49,   65,   97,    129,   193,
                                           257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                           4097, 6145, 8193, 12289, 16385, 24577});
  poke_table(kDistanceExtraBits,
             std::array<std::uint16_t, 30>{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13});
  // Entry n has its n lowest bits set, so entry 5 is 31 and entry 0 is 0. The shift is done in 32
  // bits before the value is cut to the 16-bit entry.
  for (std::uint32_t n = 0; n < kMaskCount; ++n)
    wr16(kBitMasks + 2 * n, static_cast<std::uint16_t>((1u << n) - 1));
  wr32(kDynamicLiteralWidth, static_cast<std::uint32_t>(kDynamicLiteralRootWidth));
  wr32(kDynamicDistanceWidth, static_cast<std::uint32_t>(kDynamicDistanceRootWidth));
}

// The two tables have the same mode order, so a mode selects the matching change in both; a change
// of order has to be made in both lists.
void poke_system_level_case_tables() {
  poke_table(kCategoryLevelCaseTable, kCategoryLevelCases);
  poke_table(kOneLevelCaseTable, kOneLevelCases);
}

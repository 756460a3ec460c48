#include "game/space/flight/space_state_chunk.h"

#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/shell/saved_game_check.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kSpaceChunkDone = 1;
constexpr std::int32_t kSpaceChunkFailed = -1;

constexpr std::uint32_t kStartMarker = 0x08080808;
constexpr std::uint32_t kSectionMarker = 0x0A0A0A0A;
constexpr std::uint32_t kSectionEndMarker = 0xA0A0A0A0;
constexpr std::uint32_t kSettingsMarker = 0x0B0B0B0B;
constexpr std::uint32_t kSettingsEndMarker = 0xB0B0B0B0;
constexpr std::uint32_t kEndMarker = 0x80808080;

// The debug lines of a wrong marker. A saved game is the player's file: a
// wrong marker refuses it with the first line of its check, and the game
// goes on.
constexpr AssertionFailure kBadStartMarker{0x4FB536, 0x4FB507, 0x4FB54D, 0x4FB53A, 865, 0x4FB571};
constexpr AssertionFailure kBadSettingsMarker{0x4FB5F4, 0x4FB5C5, 0x4FB60B, 0x4FB5F8, 969,
                                              0x4FB62F};
constexpr AssertionFailure kBadSettingsEndMarker{0x4FB68D, 0x4FB65E, 0x4FB6A4, 0x4FB691, 988,
                                                 0x4FB6C8};
constexpr AssertionFailure kBadEndMarker{0x4FB726, 0x4FB6F7, 0x4FB73D, 0x4FB72A, 993, 0x4FB761};
// Printed, with the value read, when the section does not end with its
// marker; reading goes on.
constexpr std::uint32_t kSectionEndFormat = 0x4FB5A0;

constexpr std::uint32_t kSpaceWordBytes = 4;
// The set's bytes in the section: its head (the name, without the last two
// bytes), the regulators and the state words.
constexpr std::uint32_t kSetHeadBytes = 30;
constexpr std::uint32_t kRegulatorsOffset = 88;
constexpr std::uint32_t kRegulatorBytes = 104;
constexpr std::uint32_t kStateOffset = 192;
constexpr std::uint32_t kStateBytes = 56;
constexpr std::uint32_t kLargestRow = kRegulatorBytes;
// Words of the regulators a load keeps from the fresh set: the systems
// that the two generators and the store work on.
constexpr std::array<std::uint32_t, 3> kKeptRegulatorWords = {112, 140, 156};

// A system's record: 18 words. Values 3, 4 and 8 to 11 are written but
// not restored; the last four are the fields of its two gauges, -1 for a
// gauge it does not have.
constexpr std::uint32_t kSystemWords = 18;
constexpr std::array<std::uint32_t, 14> kSystemWordFields = {48,  52,  56,  60,  76,  96,  100,
                                                             104, 108, 112, 132, 144, 152, 148};
constexpr std::int32_t kNoGauge = -1;

constexpr std::int32_t kSharedControlOption = 0;
constexpr std::int32_t kMode9ControlOption = 1;
constexpr std::int32_t kNoControlOption = 2;

// What a chunk holds, read whole before anything of the running game changes.
struct SavedSystem {
  std::array<std::int32_t, kSystemWords> words;
};

struct SavedSection {
  std::array<std::uint8_t, kSetHeadBytes> head;
  std::int32_t kind;
  std::array<std::uint8_t, kRegulatorBytes> regulators;
  std::array<std::uint8_t, kStateBytes> state;
  std::array<SavedSystem, ShipSystemSet::kPlayerSystems> systems;
  std::uint32_t end_marker;
};

struct SavedSpaceState {
  std::int32_t panels_locked, scene_to_start;
  std::optional<SavedSection> section;
  std::uint8_t category12_on;
  std::int32_t volley_spread;
  std::uint8_t category7_on, scanner_shown;
  std::int32_t profile;
};

// --- Writing ---------------------------------------------------------------

class ChunkWriter {
 public:
  explicit ChunkWriter(std::uint32_t stream) : stream_(stream) {}

  void bytes(std::uint32_t address, std::uint32_t count) {
    if (ok_) ok_ = game_call<GameFn::fwrite>(address, count, 1u, stream_) == 1;
  }
  void word(std::uint32_t value) {
    wr32(scratch_.address(), value);
    bytes(scratch_.address(), kSpaceWordBytes);
  }
  void byte(std::uint8_t value) {
    wr8(scratch_.address(), value);
    bytes(scratch_.address(), 1);
  }
  bool ok() const { return ok_; }

 private:
  std::uint32_t stream_;
  GuestFrame scratch_{kSpaceWordBytes};
  bool ok_ = true;
};

std::uint32_t gauge_word(std::uint32_t gauge, std::uint32_t offset) {
  return gauge != 0 ? rd32(gauge + offset) : static_cast<std::uint32_t>(kNoGauge);
}

void write_system(ChunkWriter& writer, const ShipSystem& system) {
  for (const std::uint32_t field : kSystemWordFields) writer.bytes(system.address() + field, kSpaceWordBytes);
  for (const std::uint32_t gauge : {system.gauge_a().get(), system.gauge_b().get()}) {
    writer.word(gauge_word(gauge, 0));
    writer.word(gauge_word(gauge, kSpaceWordBytes));
  }
}

void write_section(ChunkWriter& writer, const ShipSystemSet& set) {
  writer.word(kSectionMarker);
  writer.bytes(set.address(), kSetHeadBytes);
  writer.bytes(set.count().address(), kSpaceWordBytes);
  writer.bytes(set.kind().address(), kSpaceWordBytes);
  writer.bytes(set.address() + kRegulatorsOffset, kRegulatorBytes);
  writer.bytes(set.address() + kStateOffset, kStateBytes);
  game_call<GameFn::ship_setup_systems>(set.address());
  for (std::int32_t i = 0; i < set.count().get(); ++i)
    write_system(writer, set.system(static_cast<std::uint32_t>(i)));
  game_call<GameFn::ship_clear_systems>(set.address());
  writer.word(kSectionEndMarker);
}

std::uint8_t mode9_control() {
  const std::uint32_t screen = kMode9ScreenPointer.get();
  return screen != 0 ? Mode9Screen(screen).computer_control().get() : 0;
}

// --- Reading ---------------------------------------------------------------

// Reads rows of a chunk of known size: a row that is not there whole, or
// that would pass the chunk's end, fails the reader.
class ChunkReader {
 public:
  ChunkReader(std::uint32_t stream, std::uint32_t size) : stream_(stream), left_(size) {}

  bool bytes(void* destination, std::uint32_t count) {
    if (!ok_ || count > left_) {
      ok_ = false;
      return false;
    }
    left_ -= count;
    ok_ = game_call<GameFn::fread>(scratch_.address(), count, 1u, stream_) == 1;
    if (ok_) guest_copy_out(destination, scratch_.address(), count);
    return ok_;
  }
  template <typename T>
  bool value(T& out) {
    return bytes(&out, sizeof out);
  }
  // Reads a marker; one that is not `expected` refuses the chunk.
  bool marker(std::uint32_t expected, const AssertionFailure& failure) {
    std::uint32_t marker = 0;
    if (!value(marker)) return false;
    if (marker != expected) return refuse(failure);
    return true;
  }
  // Refuses the chunk with the first debug line of the failed check.
  bool refuse(const AssertionFailure& failure) {
    game_call<GameFn::debug_printf>(failure.message_format, failure.message);
    ok_ = false;
    return false;
  }
  bool at_end() const { return ok_ && left_ == 0; }

 private:
  std::uint32_t stream_;
  std::uint64_t left_;
  GuestFrame scratch_{kLargestRow};
  bool ok_ = true;
};

bool read_section(ChunkReader& reader, SavedSection& section) {
  std::int32_t count = 0;
  if (!reader.bytes(section.head.data(), kSetHeadBytes) || !reader.value(count)) return false;
  // A section made for more or fewer systems than the player's set has
  // shifts every row after it: the settings marker is not where it belongs.
  if (count != ShipSystemSet::kPlayerSystems) return reader.refuse(kBadSettingsMarker);
  if (!reader.value(section.kind) || !reader.bytes(section.regulators.data(), kRegulatorBytes) ||
      !reader.bytes(section.state.data(), kStateBytes))
    return false;
  for (SavedSystem& system : section.systems)
    for (std::int32_t& word : system.words)
      if (!reader.value(word)) return false;
  return reader.value(section.end_marker);
}

std::optional<SavedSpaceState> read_space_chunk(std::uint32_t stream, std::uint32_t size) {
  ChunkReader reader(stream, size);
  SavedSpaceState state{};
  if (!reader.marker(kStartMarker, kBadStartMarker) || !reader.value(state.panels_locked) ||
      !reader.value(state.scene_to_start))
    return std::nullopt;
  std::uint32_t marker = 0;
  if (!reader.value(marker)) return std::nullopt;
  if (marker == kSectionMarker) {
    if (!read_section(reader, state.section.emplace()) || !reader.value(marker))
      return std::nullopt;
  }
  if (marker != kSettingsMarker) {
    reader.refuse(kBadSettingsMarker);
    return std::nullopt;
  }
  std::uint8_t mode9_control = 0, mode7_control = 0;
  if (!reader.value(state.category12_on) || !reader.value(state.volley_spread) ||
      !reader.value(state.category7_on) || !reader.value(mode9_control) ||
      !reader.value(mode7_control) || !reader.value(state.scanner_shown) ||
      !reader.value(state.profile) || !reader.marker(kSettingsEndMarker, kBadSettingsEndMarker) ||
      !reader.marker(kEndMarker, kBadEndMarker) || !reader.at_end())
    return std::nullopt;
  if (state.profile < 0 || state.profile >= static_cast<std::int32_t>(kSystemProfiles))
    return std::nullopt;
  return state;
}

// --- Applying --------------------------------------------------------------

void clear_ship_list() {
  const std::uint32_t list_address = kShipListPointer.get();
  if (list_address == 0) return;
  const ShipList list(list_address);
  game_call<GameFn::memset>(list_address, 0u, ShipList::kBytes);
  list.selected_index().set(-1);
  list.special_index().set(-1);
}

void apply_gauge(std::uint32_t gauge, std::int32_t first, std::int32_t second) {
  if (gauge == 0) return;
  if (first != kNoGauge) GaugeItem(gauge).first_value().set(first);
  if (second != kNoGauge) GaugeItem(gauge).second_value().set(second);
}

void apply_system(const ShipSystem& system, const SavedSystem& saved) {
  const auto& w = saved.words;
  system.value().set(w[0]);
  system.value2().set(w[1]);
  system.standby_drain().set(w[4]);
  system.standby_drain_time().set(0);
  system.next_change_time().set(0);
  system.next_restoration_time().set(0);
  system.level().set(w[5]);
  system.level2().set(w[6]);
  if (system.level().get() != 0) system.value().set(0);
  system.effective().set(w[11]);
  system.condition().set(w[12]);
  system.allotment_request().set(w[13]);
  apply_gauge(system.gauge_a().get(), w[14], w[15]);
  apply_gauge(system.gauge_b().get(), w[16], w[17]);
}

void apply_systems_section(const ShipSystemSet& set, const SavedSection& section) {
  guest_copy_in(set.address(), section.head.data(), kSetHeadBytes);
  set.count().set(ShipSystemSet::kPlayerSystems);
  set.kind().set(section.kind);
  std::array<std::uint32_t, kKeptRegulatorWords.size()> kept{};
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = rd32(set.address() + kKeptRegulatorWords[i]);
  guest_copy_in(set.address() + kRegulatorsOffset, section.regulators.data(), kRegulatorBytes);
  for (std::size_t i = 0; i < kept.size(); ++i) wr32(set.address() + kKeptRegulatorWords[i], kept[i]);
  guest_copy_in(set.address() + kStateOffset, section.state.data(), kStateBytes);
  game_call<GameFn::ship_setup_systems>(set.address());
  for (std::uint32_t i = 0; i < section.systems.size(); ++i)
    apply_system(set.system(i), section.systems[i]);
  game_call<GameFn::ship_clear_systems>(set.address());
  if (section.end_marker != kSectionEndMarker)
    game_call<GameFn::debug_printf>(kSectionEndFormat, section.end_marker);
}

// Computer control follows the game's setting on both screens.
void apply_control_option() {
  const std::int32_t option = kComputerControlOption.get();
  if (const std::uint32_t address = kMode9ScreenPointer.get(); address != 0) {
    const Mode9Screen screen(address);
    screen.computer_control().set(option == kNoControlOption ? 0 : 1);
    if (screen.not_set_up().get() == 0)
      game_call<GameFn::mode9_refresh_control_toggle>(screen.toggle_item().get());
  }
  if (const std::uint32_t address = kMode7ScreenPointer.get(); address != 0) {
    const Mode7Screen screen(address);
    if (option == kSharedControlOption)
      screen.computer_control().set(1);
    else if (option == kMode9ControlOption || option == kNoControlOption)
      screen.computer_control().set(0);
    if (screen.not_set_up().get() == 0)
      game_call<GameFn::mode7_refresh_control_toggle>(screen.toggle_item().get());
  }
}

void apply_space_chunk(const SavedSpaceState& state) {
  clear_ship_list();
  if (const std::uint32_t old_set = kPlayerShipSystemsPointer.get(); old_set != 0) {
    game_call<GameFn::ship_systems_shutdown>(old_set);
    kPlayerShipSystemsPointer.set(0);
  }
  kSpacePanelsLocked.set(state.panels_locked);
  kSpaceSceneToStart.set(state.scene_to_start);
  const ShipSystemSet set(game_call<GameFn::ship_systems_startup>(0u));
  kPlayerShipSystemsPointer.set(set.address());
  if (state.section) apply_systems_section(set, *state.section);
  kCategory12On.set(state.category12_on);
  kVolleySpread.set(state.volley_spread);
  kCategory7On.set(state.category7_on);
  if (const std::uint32_t mode7 = kMode7ScreenPointer.get(); mode7 != 0)
    Mode7Screen(mode7).scanner_shown().set(state.scanner_shown);
  // The fresh set carries no profile yet: the saved one is selected anew,
  // with its sound. When its resource cannot be had the selection leaves no
  // profile; the saved one stays, since a save writes the profile and a
  // load refuses a missing one.
  kCurrentSystemProfile.set(-1);
  game_call<GameFn::ship_select_system_profile_click>(state.profile);
  if (kCurrentSystemProfile.get() < 0) kCurrentSystemProfile.set(state.profile);
  apply_control_option();
  kSpaceLeaveRequest.set(0);
}

}  // namespace

std::int32_t space_state_write(std::uint32_t stream) {
  ChunkWriter writer(stream);
  writer.word(kStartMarker);
  writer.bytes(kSpacePanelsLocked.address(), kSpaceWordBytes);
  writer.bytes(kSpaceSceneToStart.address(), kSpaceWordBytes);
  if (const std::uint32_t set = kPlayerShipSystemsPointer.get(); set != 0)
    write_section(writer, ShipSystemSet(set));
  writer.word(kSettingsMarker);
  writer.bytes(kCategory12On.address(), 1);
  writer.bytes(kVolleySpread.address(), kSpaceWordBytes);
  writer.bytes(kCategory7On.address(), 1);
  writer.byte(mode9_control());
  const std::uint32_t mode7 = kMode7ScreenPointer.get();
  writer.byte(mode7 != 0 ? Mode7Screen(mode7).computer_control().get() : 0);
  writer.byte(mode7 != 0 ? Mode7Screen(mode7).scanner_shown().get() : 0);
  writer.bytes(kCurrentSystemProfile.address(), kSpaceWordBytes);
  writer.word(kSettingsEndMarker);
  writer.word(kEndMarker);
  return writer.ok() ? kSpaceChunkDone : kSpaceChunkFailed;
}

std::int32_t space_state_read(std::uint32_t stream, std::uint32_t size) {
  const std::optional<SavedSpaceState> state = read_space_chunk(stream, size);
  if (!state) return kSpaceChunkFailed;
  if (!saved_game_checking()) apply_space_chunk(*state);
  return kSpaceChunkDone;
}

std::int32_t space_state_serializer(std::uint32_t stream, std::uint32_t size) {
  const std::uint32_t result = size == 0 ? game_call<GameFn::space_state_write>(stream)
                                          : game_call<GameFn::space_state_read>(stream, size);
  return static_cast<std::int32_t>(result);
}

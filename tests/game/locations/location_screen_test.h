// A guest machine for the location screen: the control system's machine
// (real controls, buttons and handler tables over a guarded heap) with the
// panel pictures faked (item n is a picture address of its own, draws are
// recorded), a current location with a placed list of objects, and the
// handler entries of a control read back.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "game/registry/registry.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/game_call_recorder.h"

struct PanelEntry {
  std::uint32_t kind, value, routine;
  friend bool operator==(const PanelEntry&, const PanelEntry&) = default;
};
void PrintTo(const PanelEntry& entry, std::ostream* out);

// The guest address of a game function, as handler entries name routines.
inline std::uint32_t at(GameFn function) { return guest_address_of(function); }

// The entries of an active slider strip: the cursor's enter and leave, and
// the knob's update on a press and while the button is held.
std::vector<PanelEntry> active_slider_strip_entries();

class LocationScreenTest : public ControlTest {
 protected:
  // The fake bundle record of the panel pictures, and the current location.
  static constexpr std::uint32_t kPanelBundle = kControlTestData + 0x100;
  static constexpr std::uint32_t kLocation = kControlTestData + 0x200;
  // Object records, 0x200 apart, and list nodes, 16 bytes apart.
  static constexpr std::uint32_t kObjects = kControlTestData + 0x1000;
  static constexpr std::uint32_t kNodes = kControlTestData + 0x8000;

  void SetUp() override;

  // The picture that the fake bundle answers for item n.
  static constexpr std::uint32_t picture(std::uint32_t item) { return 0x00690000 + 16 * item; }
  // The object record of test object i (id 100 + i).
  static constexpr std::uint32_t object(std::uint32_t i) { return kObjects + 0x200 * i; }
  static constexpr std::int32_t object_id(std::uint32_t i) { return 100 + static_cast<std::int32_t>(i); }

  static std::vector<PanelEntry> entries_of(std::uint32_t control);
  // A list of the given data words (newest node first as given); answers the
  // head. Node storage comes from `first_node` on.
  static std::uint32_t make_list(const std::vector<std::uint32_t>& data, std::uint32_t first_node);
  // The placed list of the current location: test objects, each with a
  // sprite (a heap block of its own) or none.
  void place_objects(const std::vector<bool>& with_sprite);
  // Item row entries: their ids, each with a heap sprite when asked for.
  void set_item_row(const std::vector<std::uint32_t>& ids, bool with_sprites = false);

  GameCallRecorder pictures_;
};

// The items of the world map: one per place that the map shows, built by
// the entry lists, each with a copy of its place reference's words and its
// box on the screen.
#pragma once

#include <cstdint>

#include "game/planets/place_refs.h"
#include "runtime/machine/guest_record.h"

inline constexpr GuestField<std::uint32_t> kMapItems{0x6102EC};
inline constexpr GuestField<std::int32_t> kMapItemCount{0x610754};

// The answer of a search that finds no item.
inline constexpr std::int32_t kNoMapItem = -1;

class MapItem : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 32;

  // Words +0 to +10 and the object id as the place reference holds them.
  PlaceRef place() const { return record<PlaceRef>(0); }
  GuestField<std::int16_t> centre_x() const { return field<std::int16_t>(16); }
  GuestField<std::int16_t> centre_y() const { return field<std::int16_t>(18); }
  // The cell view's point on the cell's floor below or above the item.
  GuestField<std::int16_t> floor_x() const { return field<std::int16_t>(20); }
  GuestField<std::int16_t> floor_y() const { return field<std::int16_t>(22); }
  GuestField<std::int16_t> width() const { return field<std::int16_t>(24); }
  GuestField<std::int16_t> height() const { return field<std::int16_t>(26); }
  // The region's colour and the place's flags, on the grid map.
  GuestField<std::int16_t> colour() const { return field<std::int16_t>(28); }
  GuestField<std::uint16_t> flags() const { return field<std::uint16_t>(30); }
};

inline MapItem map_item(std::int32_t index) {
  return MapItem(kMapItems.get() + MapItem::kBytes * static_cast<std::uint32_t>(index));
}

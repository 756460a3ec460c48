// Membership of objects in the object lists of the current location record:
// each object stands in a list at most once, because every insertion is
// preceded by a search. The record is read afresh at every step.
#pragma once

#include <cstdint>

#include "game/records/location_record.h"

std::uint32_t location_list_head(LocationList list);
void set_location_list_head(LocationList list, std::uint32_t head);
// The node of `object` in `list` (`list_find`), 0 when absent.
std::uint32_t location_list_node(LocationList list, std::uint32_t object);
// Appends `object` unless the list holds it.
void location_list_add(LocationList list, std::uint32_t object);
// Removes `object` when the list holds it; the list's new head, or 0 when it
// did not hold it.
std::uint32_t location_list_drop(LocationList list, std::uint32_t object);

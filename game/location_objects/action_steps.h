// Steps that the bodies of the object actions share.
#pragma once

#include <array>
#include <cstdint>

#include "game/location_objects/action_request.h"

// The five debug lines that dump a request: the object's id (-1 none), the
// kind, the tool, the actor and the point, each with its format of the
// game's data.
using RequestDumpLines = std::array<std::uint32_t, 5>;
void print_request(ActionRequest request, const RequestDumpLines& lines);

// The id of `object`, -1 for none.
std::int32_t object_id_or_none(std::uint32_t object);

// Whether the scripts of an object may run in the current location: its id's
// location part is the current location, or either of them names no
// particular location.
bool location_filter_passes(std::uint32_t object);

// The object's scripts of the request's kind run with the request; 0 for a
// kind that has no script list.
std::uint32_t run_scripts_of_kind(ActionRequest request, std::uint32_t object);

// The debug line that opens a body: the object's name (0 without an object)
// and the tool.
void print_body_line(std::uint32_t format, ActionRequest request);

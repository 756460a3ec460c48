// The builder of `ScriptTrigger` records from the payload of a group's
// trigger item.
#pragma once

#include <cstdint>

// Game function: the argument is the guest address of the payload's first
// byte; the result is the new record's guest address.
std::uint32_t script_trigger_create(std::uint32_t payload);

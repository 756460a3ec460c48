// `ScriptContext` (24 bytes): the action that an object's script runs for,
// built by the caller (usually in its own frame) and read by the script
// interpreter, the trigger test and the opcode handlers, which never change it.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

inline constexpr std::uint32_t kScriptContextBytes = 24;
inline constexpr std::uint32_t kContextAction = 0;  // byte: the action code
inline constexpr std::uint32_t kContextObject = 4;  // ObjectRecord whose script runs, or 0
inline constexpr std::uint32_t kContextOther = 8;   // ObjectRef of the other object, -1 none
// ObjectRef of the acting object, -1 none; instructions name it as 16.
inline constexpr std::uint32_t kContextActing = 12;
// i32 each: further arguments of the action, -1 none.
inline constexpr std::uint32_t kContextFirstArgument = 16;
inline constexpr std::uint32_t kContextSecondArgument = 20;

// The ObjectRef that names no object.
inline constexpr std::int32_t kNoObject = -1;

// The id of the context's object, -1 when the context has none.
inline std::int32_t context_object_id(std::uint32_t context) {
  const std::uint32_t object = rd32(context + kContextObject);
  return object == 0 ? kNoObject : rds32(object);
}

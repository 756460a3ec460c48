// A typed view of an action's request: the `ScriptContext` record that the
// object actions build, queue and hand to the scripts, with the fields named
// by their role in an action.
#pragma once

#include <cstdint>

#include "game/records/script_context.h"
#include "runtime/machine/guest_record.h"

class ActionRequest : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  static constexpr std::uint32_t kBytes = kScriptContextBytes;

  constexpr GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(kContextAction); }
  // The `ObjectRecord` acted on, 0 none.
  constexpr GuestField<std::uint32_t> object() const {
    return field<std::uint32_t>(kContextObject);
  }
  // `ObjectRef`s of the object used on it (-1 none) and of the actor.
  constexpr GuestField<std::int32_t> tool() const { return field<std::int32_t>(kContextOther); }
  constexpr GuestField<std::int32_t> actor() const { return field<std::int32_t>(kContextActing); }
  // The point, -1 when not given.
  constexpr GuestField<std::int32_t> x() const {
    return field<std::int32_t>(kContextFirstArgument);
  }
  constexpr GuestField<std::int32_t> y() const {
    return field<std::int32_t>(kContextSecondArgument);
  }

  // Writes every field; the three bytes behind the kind become 0.
  void set(std::uint8_t kind, std::uint32_t object, std::int32_t tool, std::int32_t actor,
           std::int32_t x, std::int32_t y) const {
    field<std::uint32_t>(kContextAction).set(kind);
    this->object().set(object);
    this->tool().set(tool);
    this->actor().set(actor);
    this->x().set(x);
    this->y().set(y);
  }
};

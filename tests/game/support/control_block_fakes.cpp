/*
 * Fakes control creation and destruction, remembering each parent's child blocks so that
 * destroying the parent can release them.
 */
#include "tests/game/support/control_block_fakes.h"

#include "game/binding/game_function.h"

ControlBlockFakes::ControlBlockFakes() {
  const auto made_under_parent = [this](const RecordedCall& c) {
    children_[c.arguments[1]].push_back(c.arguments[0]);
    return c.arguments[0];
  };
  recorder_.fake(GameFn::create_control, 7, made_under_parent);
  recorder_.fake(GameFn::create_button, 10, made_under_parent);
  recorder_.fake(GameFn::destroy_control, 1, [this](const RecordedCall& c) {
    // Only direct children are released; a control without any just gets an empty list, erased
    // below.
    for (const std::uint32_t child : children_[c.arguments[0]])
      game_call<GameFn::mem_release>(child);
    children_.erase(c.arguments[0]);
    return c.arguments[0];
  });
}

/*
 * Resets and copies place references by writing their guest-memory fields one at a time. The three
 * clears share one helper and differ just in how many leading indexes they spare. The constructor
 * runs the full clear through a game call and hands back the address it was given.
 */
#include "game/planets/place_refs.h"

#include <cstdint>

#include "game/binding/game_function.h"

namespace {

// The display words that the reset clears and the copy copies.
constexpr std::uint32_t kPlaceRefDisplayWords[] = {16, 18, 22, 24, 26};

// Resets the reference from sub-index `first_sub` on (the top index too when
// `keep_top` is false).
void clear_place_ref(const PlaceRef& reference, bool keep_top, std::uint32_t first_sub) {
  if (!keep_top) reference.top_index().set(-1);
  // Sub-indexes below `first_sub` are left alone: with 1, the word at +2 survives and those at +4
  // to +10 become -1.
  for (std::uint32_t i = first_sub; i < PlaceRef::kSubIndexCount; ++i) {
    reference.sub_index(i).set(-1);
  }
  reference.object_id().set(-1);
  for (const std::uint32_t offset : kPlaceRefDisplayWords) reference.display_word(offset).set(0);
}

}  // namespace

std::uint32_t place_ref_construct(std::uint32_t reference) {
  game_call<GameFn::place_ref_clear>(reference);
  return reference;
}

void place_ref_clear(std::uint32_t reference) { clear_place_ref(PlaceRef(reference), false, 0); }

void place_ref_clear_keep_top(std::uint32_t reference) {
  clear_place_ref(PlaceRef(reference), true, 0);
}

void place_ref_clear_sub4(std::uint32_t reference) {
  clear_place_ref(PlaceRef(reference), true, 1);
}

// Plain field-by-field copy, so the destination's word at +20 keeps its own value.
void place_ref_copy(std::uint32_t destination, std::uint32_t source) {
  const PlaceRef to(destination);
  const PlaceRef from(source);
  for (const std::uint32_t offset : kPlaceRefDisplayWords) {
    to.display_word(offset).set(from.display_word(offset).get());
  }
  to.top_index().set(from.top_index().get());
  for (std::uint32_t i = 0; i < PlaceRef::kSubIndexCount; ++i) {
    to.sub_index(i).set(from.sub_index(i).get());
  }
  to.object_id().set(from.object_id().get());
}

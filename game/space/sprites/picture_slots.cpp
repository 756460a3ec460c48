/*
 * Looks up a model's texture entry by name and changes the picture it shows. Both setters go from
 * the owner to its model and search through picture_slot_find; neither frees the picture it
 * displaces, so that stays with whoever owns it.
 */
#include "game/space/sprites/picture_slots.h"

#include "game/binding/game_function.h"
#include "game/records/render_object_records.h"
#include "runtime/machine/interrupts.h"

Model model_of_owner(std::uint32_t owner) {
  return Model(ModelListEntry(Object3D(owner).lod_table().get()).model().get());
}

std::uint32_t picture_slot_find(std::uint32_t model, std::uint32_t name) {
  for (TextureEntry entry(Model(model).texture_entries().get()); entry.picture().get() != 0;
       entry = TextureEntry(entry.address() + TextureEntry::kBytes)) {
    rt_poll_if_requested();
    if (game_call<GameFn::strcmp>(entry.picture_name(), name) == 0) return entry.address();
  }
  return 0;
}

std::uint32_t picture_slot_replace(std::uint32_t owner, std::uint32_t picture, std::uint32_t out,
                                   std::uint32_t name) {
  const TextureEntry slot(
      game_call<GameFn::picture_slot_find>(model_of_owner(owner).address(), name));
  if (slot.address() == 0) return 0;
  if (out != 0) wr32(out, slot.picture().get());
  // A picture of 0 makes this entry the end of the table for later searches.
  slot.picture().set(picture);
  return slot.address();
}

std::uint32_t picture_slot_set(std::uint32_t owner, std::uint32_t picture, std::uint32_t name) {
  const TextureEntry slot(
      game_call<GameFn::picture_slot_find>(model_of_owner(owner).address(), name));
  // With a picture of 0 this is a plain lookup.
  if (slot.address() != 0 && picture != 0) slot.picture().set(picture);
  return slot.address();
}

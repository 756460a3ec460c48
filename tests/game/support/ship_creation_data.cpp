/*
 * Writes test values straight to the fixed addresses where the game keeps its ship data, as texts,
 * as guest addresses of texts, or as numbers in tables indexed by kind. The functions are
 * independent of each other and check no index.
 */
#include "tests/game/support/ship_creation_data.h"

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "game/crt/guest_text.h"

namespace {

constexpr std::uint32_t kKindFileSuffixes = 0x4FC9E7;
constexpr std::uint32_t kKindFileSuffixStride = 5;
constexpr std::uint32_t kPictureTextureSuffix = 0x4FCCEC, kPictureModelSuffix = 0x4FCCF1;
constexpr std::uint32_t kPictureObjectName = 0x4FCB97, kHitEffectName = 0x4FCC11;
constexpr std::uint32_t kSharedNames = 0x568074;
constexpr std::uint32_t kKindReaches = 0x567F98, kKindTopSpeed = 0x56808C;

}  // namespace

void poke_ship_creation_texts(const ShipCreationTexts& texts) {
  // Five bytes a slot hold four characters and the terminator, as in ".TEX"; a longer suffix would
  // run into the next slot.
  for (std::uint32_t i = 0; i < texts.kind_suffixes.size(); ++i)
    write_guest_text(kKindFileSuffixes + kKindFileSuffixStride * i, texts.kind_suffixes[i]);
  write_guest_text(kPictureTextureSuffix, texts.picture_textures);
  write_guest_text(kPictureModelSuffix, texts.picture_model);
  write_guest_text(kPictureObjectName, texts.picture_object);
  write_guest_text(kHitEffectName, texts.hit_effect);
}

void poke_ship_shared_names(const std::array<std::uint32_t, 5>& names) {
  for (std::uint32_t n = 0; n < names.size(); ++n) wr32(kSharedNames + 4 * n, names[n]);
}

void poke_ship_kind(std::uint32_t kind, std::uint32_t base_name,
                    const std::array<std::int32_t, 2>& reaches, std::int32_t top_speed) {
  ship_kind_base_name(kind).set(base_name);
  // Two words per kind: kind 3 has its reaches at +24 and +28. The kind must stay below 27, where
  // the second word would land on kSharedNames.
  for (std::uint32_t level = 0; level < reaches.size(); ++level)
    wr32(kKindReaches + 8 * kind + 4 * level, static_cast<std::uint32_t>(reaches[level]));
  poke_ship_top_speed(kind, top_speed);
}

void poke_ship_top_speed(std::uint32_t kind, std::int32_t top_speed) {
  wr32(kKindTopSpeed + 4 * kind, static_cast<std::uint32_t>(top_speed));
}

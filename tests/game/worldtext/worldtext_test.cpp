/*
 * Points the guest's place flag and world text pointers at fixed guest addresses before each test,
 * so tests can set flag words and read text back.
 */
#include "tests/game/worldtext/worldtext_test.h"

#include "game/worldtext/world_records.h"
#include "runtime/machine/guest_memory.h"

void WorldTextTest::SetUp() {
  WorldTest::SetUp();
  wr32(kPlaceFlagsPointer, kPlaceFlagWords);
  wr32(kWorldTextBufferPointer, kWorldTextBuffer);
}

void WorldTextTest::set_place_flags(std::int16_t place, std::uint16_t flags) {
  wr16(kPlaceFlagWords + 2 * static_cast<std::uint32_t>(std::int32_t{place}), flags);
}

std::string WorldTextTest::world_text() { return peek_text(kWorldTextBuffer); }

/*
 * Prepares the guest memory that world text tests share and scripts the random draws. A script
 * replaces the generator, hands out its values in order and lets a test ask afterwards which
 * limits were requested.
 */
#include "tests/game/starmap/texts/worldtext_test.h"

#include <gtest/gtest.h>

#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"

void WorldTextTest::SetUp() {
  WorldTest::SetUp();
  wr32(kPlaceFlagsPointer, kPlaceFlagWords);
  wr32(kWorldTextBufferPointer, kWorldTextBuffer);
}

void WorldTextTest::set_place_flags(std::int16_t place, std::uint16_t flags) {
  // Flags are halfwords indexed by place.
  wr16(kPlaceFlagWords + 2 * static_cast<std::uint32_t>(std::int32_t{place}), flags);
}

std::string WorldTextTest::world_text() { return peek_text(kWorldTextBuffer); }

void WorldTextTest::script_draws(std::vector<std::uint32_t> values) {
  // Values left over from an earlier script are dropped.
  scripted_.assign(values.begin(), values.end());
  fake_neighbour(GameFn::random_scaled, [this](const NeighbourCall& call) {
    if (scripted_.empty()) {
      ADD_FAILURE() << "an unscripted draw of 0 to " << call.arguments[0];
      return 0u;
    }
    const std::uint32_t value = scripted_.front();
    scripted_.pop_front();
    return value;
  });
}

// Includes draws that found the script empty.
std::vector<std::uint32_t> WorldTextTest::draws_asked() const {
  std::vector<std::uint32_t> asked;
  for (const NeighbourCall& call : calls_of(GameFn::random_scaled))
    asked.push_back(call.arguments[0]);
  return asked;
}

#include "tests/game/support/world_test.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr unsigned kNeighbourWords = 6;

}  // namespace

void WorldTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
}

void WorldTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}

void WorldTest::fake_neighbour(GameFn function, std::uint32_t result) {
  neighbours_.fake(function, kNeighbourWords, [result](const RecordedCall&) { return result; });
}

std::vector<NeighbourCall> WorldTest::calls_of(GameFn function) const {
  return neighbours_.calls_of(function);
}

std::vector<std::uint32_t> WorldTest::list_data(std::uint32_t head) {
  std::vector<std::uint32_t> data;
  for (std::uint32_t node = head; node != 0; node = rd32(node + kListNodeNext))
    data.push_back(rd32(node + kListNodeData));
  return data;
}

void WorldTest::arm_assertion(const AssertionFailure& assertion) {
  poke_text(assertion.message_format, "%s\n");
  poke_text(assertion.where_format, "%s %d\n");
}

void WorldTest::expect_assertion(const AssertionFailure& assertion) {
  const std::vector<std::vector<std::uint32_t>> lines = {
      {assertion.message_format, assertion.message},
      {assertion.where_format, assertion.source_file, assertion.line}};
  EXPECT_EQ(g_service_fakes.prints, lines);
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{0, assertion.fatal_message, 0xFFFFFFFF}}));
}

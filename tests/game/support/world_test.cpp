#include "tests/game/support/world_test.h"

#include <map>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::vector<NeighbourCall> g_neighbour_calls;
std::map<GameFn, std::uint32_t> g_neighbour_results;

std::uint32_t record_neighbour_call(GuestVarArgs arguments) {
  NeighbourCall call{g_current_game_function->self, {}};
  for (std::size_t i = 0; i < call.arguments.size(); ++i)
    call.arguments[i] = rd32(arguments.address + 4 * static_cast<std::uint32_t>(i));
  g_neighbour_calls.push_back(call);
  return g_neighbour_results[call.function];
}

}  // namespace

void WorldTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  g_neighbour_calls.clear();
  g_neighbour_results.clear();
}

void WorldTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}

void WorldTest::fake_neighbour(GameFn function, std::uint32_t result) {
  g_neighbour_results[function] = result;
  fakes_.install(function, &game_function<&record_neighbour_call>);
}

std::vector<NeighbourCall> WorldTest::calls_of(GameFn function) {
  std::vector<NeighbourCall> calls;
  for (const NeighbourCall& call : g_neighbour_calls)
    if (call.function == function) calls.push_back(call);
  return calls;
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

/*
 * Sets up the guest machine with fakes around the object world and gives tests the means to
 * inspect what happened. The shell and resource fakes are installed for every test, while
 * neighbours are faked one by one through a separate recorder. The remaining helpers read node
 * chains from guest memory and judge how the game ended from the recorded prints, fatal errors and
 * log.
 */
#include "tests/game/support/world_test.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr unsigned kNeighbourWords = 6;

}  // namespace

void WorldTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  reset_resource_blobs();
  fakes_.install(resource_blob_fake_bindings());
}

// Undoes SetUp in reverse: the fakes go before the machine they were installed on.
void WorldTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}

void WorldTest::fake_neighbour(GameFn function, std::uint32_t result) {
  neighbours_.fake(function, kNeighbourWords, [result](const RecordedCall&) { return result; });
}

void WorldTest::fake_neighbour(GameFn function, GameCallRecorder::Action action) {
  neighbours_.fake(function, kNeighbourWords, std::move(action));
}

std::vector<NeighbourCall> WorldTest::calls_of(GameFn function) const {
  return neighbours_.calls_of(function);
}

std::vector<std::uint32_t> WorldTest::list_data(std::uint32_t head) {
  std::vector<std::uint32_t> data;
  for (const std::uint32_t node : list_nodes(head)) data.push_back(rd32(node + kListNodeData));
  return data;
}

std::vector<std::uint32_t> WorldTest::list_nodes(std::uint32_t head) {
  std::vector<std::uint32_t> nodes;
  // The chain has to end in a 0 link; a head of 0 gives an empty result, and a ring would never
  // finish.
  for (std::uint32_t node = head; node != 0; node = rd32(node + kListNodeNext))
    nodes.push_back(node);
  return nodes;
}

bool WorldTest::node_in_use(std::uint32_t node) {
  // The pool's block is a tag word, then the node.
  return rd32(node - 4) == kNodeBlockInUseTag;
}

// Call it before the code that is to fail. The formats take one and two values, matching the words
// that expect_assertion() compares.
void arm_assertion(const AssertionFailure& assertion) {
  poke_text(assertion.message_format, "%s\n");
  poke_text(assertion.where_format, "%s %d\n");
}

void expect_assertion(const AssertionFailure& assertion) {
  // Each expected line is the format's address followed by its argument words. The comparison is
  // exact, so an additional print fails the test as well.
  const std::vector<std::vector<std::uint32_t>> lines = {
      {assertion.message_format, assertion.message},
      {assertion.where_format, assertion.source_file, assertion.line}};
  EXPECT_EQ(g_service_fakes.prints, lines);
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{0, assertion.fatal_message, 0xFFFFFFFF}}));
}

// Relies on count_end() having emptied the service fakes, so that the one fatal error belongs to
// this parse. A malformed end is compared by its text, a documented one by the address of its
// message.
void WorldTest::count_game_end(const std::set<std::uint32_t>& documented,
                               std::string_view malformed_message, ParseEnds& ends) {
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  const FatalCall& fatal = g_service_fakes.fatals[0];
  if (fatal.code == 1) {
    EXPECT_EQ(peek_text(fatal.message), malformed_message);
    ++ends.malformed;
  } else {
    EXPECT_EQ(fatal.code, 0u);
    EXPECT_TRUE(documented.contains(fatal.message)) << std::hex << fatal.message;
    ++ends.documented;
  }
}

// Finds the faults by the wording of the log, so a changed phrase there would make this answer
// false without any failure. The hexadecimal address is read directly behind the phrase.
bool WorldTest::read_past_a_resource() const {
  static constexpr std::string_view kCommitted = "committed guest page at ";
  std::istringstream log(log_text());
  for (std::string line; std::getline(log, line);) {
    const std::size_t at = line.find(kCommitted);
    if (at == std::string::npos) continue;
    const auto address = static_cast<std::uint32_t>(
        std::strtoul(line.c_str() + at + kCommitted.size(), nullptr, 16));
    if (behind_a_loaded_blob(address)) return true;
  }
  return false;
}

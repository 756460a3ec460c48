/*
 * Runs one AI action on a hand-made operand and reads back what it asked of the camera and the
 * debug print. SetUp must come before act(), since it plants the case tables and the recording
 * fake behind shot_requests().
 */
#include "tests/game/space/ai/ai_action_test.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "runtime/host/diagnostic_entries.h"
#include "tests/game/support/ai_action_cases.h"
#include "tests/game/support/shell_service_fakes.h"

void AiActionTest::SetUp() {
  AiConditionTest::SetUp();
  poke_ai_action_cases();
  fake_neighbour(GameFn::camera_request_shot);
  // This state is global, so it is reset here and again in TearDown to keep one test's logging out
  // of the next.
  g_diagnostic_entries = DiagnosticEntryState{};
  set_env("MX_MSGLOG", "1");
}

void AiActionTest::TearDown() {
  g_diagnostic_entries = DiagnosticEntryState{};
  AiConditionTest::TearDown();
}

std::uint32_t AiActionTest::act(GameFn action, const std::vector<std::uint32_t>& words) {
  const std::uint32_t operand = allocate(4 * static_cast<std::uint32_t>(words.size()) + 4);
  poke_words(operand, words);
  game_call_address(guest_address_of(action), operand);
  return operand;
}

std::vector<std::vector<std::uint32_t>> AiActionTest::shot_requests() const {
  std::vector<std::vector<std::uint32_t>> requests;
  for (const NeighbourCall& call : calls_of(GameFn::camera_request_shot))
    requests.emplace_back(call.arguments.begin(), call.arguments.begin() + 3);
  return requests;
}

std::vector<std::vector<std::uint32_t>> AiActionTest::debug_lines(std::uint32_t format) {
  if (format == 0) return {};
  return {{format}};
}

std::vector<std::uint32_t> AiActionTest::printed_formats() {
  std::vector<std::uint32_t> formats;
  for (const auto& print : g_service_fakes.prints) formats.push_back(print[0]);
  return formats;
}

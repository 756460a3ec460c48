// Object scripts run over records made in guest memory by the test: script
// contexts, loaded objects, triggers, instructions and entries. The opcode
// table of the game's data can be poked with the guest addresses of the
// opcode handlers, each faked by a recorder, so that a run shows which
// handler got which instruction through the guest-to-host map.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/registry/registry.h"
#include "tests/game/support/object_test.h"
#include "tools/synthetic_install/location_tables.h"

// Where the test's records are made, one after the other.
inline constexpr std::uint32_t kFixtureRecords = 0x00A00000;

class ScriptTest : public ObjectTest {
 protected:
  void SetUp() override;

  // A zeroed block of the test's records.
  std::uint32_t fixture_block(std::uint32_t bytes);
  // A `ScriptContext`.
  std::uint32_t make_context(std::uint8_t action, std::uint32_t object, std::int32_t other,
                             std::int32_t acting, std::int32_t first = -1,
                             std::int32_t second = -1);
  // An `ObjectRecord` of `id` with the flag byte and the place given, put on
  // the list of loaded objects.
  std::uint32_t make_object(std::int32_t id, std::uint8_t flags = 0, std::int32_t x = 0,
                            std::int32_t y = 0);
  // A `ScriptTrigger` that tests nothing: every condition is -1.
  std::uint32_t make_trigger();
  // An instruction record with `opcode` in the top byte of its instruction
  // word and `answer` in its first word, which the faked handlers answer.
  std::uint32_t make_instruction(std::uint8_t opcode, std::uint32_t answer = 0);
  // A `ScriptEntry` with its trigger (or 0) and the list of `instructions`.
  std::uint32_t make_entry(std::uint32_t trigger, const std::vector<std::uint32_t>& instructions);
  // A `ListNode` list of `data`, made by the game's lists.
  static std::uint32_t make_list(const std::vector<std::uint32_t>& data);

  // Pokes the opcode table with the guest addresses of
  // kOpcodeHandlerFunctions and fakes each of those by a recorder that
  // answers its instruction's first word.
  void fake_opcode_handlers();
  // The instructions that the faked handlers got, in order, each with the
  // context it came with.
  struct HandlerCall {
    GameFn handler;
    std::uint32_t context, instruction;
    friend bool operator==(const HandlerCall&, const HandlerCall&) = default;
  };
  std::vector<HandlerCall> handler_calls() const;

 private:
  std::uint32_t next_record_ = kFixtureRecords;
};

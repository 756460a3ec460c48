/*
 * Runs the game's list parser on bytes placed in guest memory and turns the structures it builds
 * back into short text. parse lays the bytes against kResourceEnd, points the cursor at them and
 * calls the parser, which moves that cursor. consumed and start therefore speak of the latest
 * parse. summary walks the group entries and passes each instruction list to instructions_text,
 * which calls itself for the answers of a question.
 */
#include "tests/game/location_objects/script_list_test.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/location_objects/token_reader.h"
#include "runtime/machine/guest_memory.h"

void ScriptListTest::SetUp() {
  WorldTest::SetUp();
  poke_text(kResourceName, "SCRIPTS.DSC");
}

std::uint32_t ScriptListTest::parse(const Bytes& bytes, bool bounded) {
  start_ = kResourceEnd - static_cast<std::uint32_t>(bytes.size());
  poke_bytes(start_, bytes);
  wr32(kCursor, start_);
  // Lives until parse is left, so the bound covers just this call; unbounded runs leave it empty.
  std::optional<ScopedResourceBound> bound;
  if (bounded) bound.emplace(ResourceBound{kResourceEnd, kResourceName});
  return game_call<GameFn::object_desc_parse>(kCursor);
}

std::uint32_t ScriptListTest::consumed() const { return rd32(kCursor) - start_; }

bool ScriptListTest::read_past_the_resource() const {
  return log_count("committed guest page at 1001") != 0;
}

std::string ScriptListTest::instructions_text(std::uint32_t head) {
  std::string text;
  for (const std::uint32_t record : list_data(head)) {
    if (!text.empty()) text += ' ';
    const std::uint8_t opcode = rd8(record + 11);
    text += std::to_string(opcode) + "." + std::to_string(rds32(record));
    // Only a question's record has the two answer list heads at +160 and +164, so other opcodes
    // must not be read there.
    if (opcode == 11)
      text += "{" + instructions_text(rd32(record + 160)) + "}{" +
              instructions_text(rd32(record + 164)) + "}";
  }
  return text;
}

std::string ScriptListTest::summary(std::uint32_t groups) {
  std::string text;
  for (const std::uint32_t entry : list_data(groups)) {
    std::string inside;
    if (const std::uint32_t trigger = rd32(entry); trigger != 0)
      inside = "t" + std::to_string(rd8(trigger + 8));
    const std::string instructions = instructions_text(rd32(entry + 4));
    // The space is added only between a trigger and instructions, so a lone trigger gives "(t4)".
    if (!inside.empty() && !instructions.empty()) inside += ' ';
    text += "(" + inside + instructions + ")";
  }
  return text;
}

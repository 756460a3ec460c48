// Entries of the message log: the modes, the optional second text and event
// body, the place words, and the end when no record can be had.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screens/message_log.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/world_test.h"

namespace {

// Records are made in guest memory by message_text_list_build and read back through MessageRecord.
// Most tests go through build(), which passes the fixed title, checks that the returned head is
// also the one stored in kMessageLog, and returns the head's record, the entry just made. text()
// supplies second texts at addresses of their own, and the heap fakes tell how large a block was
// asked for or make the allocation fail.
constexpr std::uint32_t kTitle = 0x00300000;
constexpr std::uint32_t kBody = 0x00300100;
constexpr std::uint32_t kPlace = 0x00300200;
constexpr std::uint32_t kScriptSuffix = 0x4F709F;
constexpr AssertionFailure kNoRecordMemory{0x4F705B, 0x4F7054, 0x4F7074, 0x4F705F, 47, 0x4F7098};

class MessageLog : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    poke_text(kTitle, "Arrival");
    poke_text(kScriptSuffix, " (message)");
    for (std::uint32_t i = 0; i < MessageRecord::kEventBodyBytes; ++i) wr8(kBody + i, 0xA0 + i);
    // Place words 0 to 5.
    for (std::uint32_t n = 0; n < 6; ++n) wr16(kPlace + 2 * n, static_cast<std::uint16_t>(10 + n));
    // Any value but 0 would do: the check for 0 after a build then shows that adding an entry
    // resets it.
    kMessageLogTop.set(5);
  }

  static MessageRecord build(std::uint32_t second, std::uint32_t mode, std::uint32_t body,
                             std::uint32_t place, std::int8_t kind) {
    const std::uint32_t head =
        game_call<GameFn::message_text_list_build>(kTitle, second, mode, body, place, kind);
    EXPECT_EQ(head, kMessageLog.get());
    return MessageRecord(list_data(head).front());
  }
  std::uint32_t text(const char* value) {
    const std::uint32_t at = next_text_;
    poke_text(at, value);
    // Steps of 0x100 keep earlier texts intact when a test builds several entries; a text and its
    // NUL must fit in 256 bytes.
    next_text_ += 0x100;
    return at;
  }

 private:
  std::uint32_t next_text_ = 0x00301000;
};

TEST_F(MessageLog, EachModeBuildsItsRecordInOneBlock) {
  struct Case {
    const char* name;
    const char* second;  // null: none given
    std::uint32_t mode;
    bool body_given;
    std::string expected_second;
    bool body_kept;
  };
  // Of these modes, 0 alone keeps a body and 1 alone adds the suffix. Mode 2 is given a body and
  // must ignore it.
  const Case cases[] = {
      {"plain with body", "Landed", 0, true, "Landed", true},
      {"plain without second text", nullptr, 0, true, "", true},
      {"plain without body", "Landed", 0, false, "Landed", false},
      {"script message", "Well met", 1, true, "Well met (message)", false},
      {"script message without second text", nullptr, 1, false, " (message)", false},
      {"other mode", "Landed", 2, true, "Landed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the recorded allocations, so that allocs[0] is the record of this case and not of an
    // earlier one.
    reset_shell_heap_fakes();
    const std::uint32_t second = c.second ? text(c.second) : 0;
    const MessageRecord record = build(second, c.mode, c.body_given ? kBody : 0, 0, -1);
    const std::uint32_t header = c.body_kept ? 88 : 40;
    ASSERT_FALSE(g_shell_fakes.allocs.empty());
    // Header, title and two NULs, then the second text's length plus 1, 48 for a body and 14 for a
    // suffix. "plain with body" gives 40 + 7 + 2 + 7 + 48 = 104, "script message" 40 + 7 + 2 + 9 +
    // 14 = 72.
    EXPECT_EQ(g_shell_fakes.allocs[0].size, 40 + 7 + 2 +
                                                (c.second ? std::string(c.second).size() + 1 : 0) +
                                                (c.body_kept ? 48 : 0) + (c.mode == 1 ? 14 : 0));
    EXPECT_EQ(record.first_text().get(), record.address() + header);
    EXPECT_EQ(peek_text(record.first_text().get()), "Arrival");
    // The second text follows the title directly: "Arrival" and its NUL take 8 bytes. The pointer
    // is set even when no second text was given, and then leads to an empty text or the bare
    // suffix.
    EXPECT_EQ(record.second_text().get(), record.address() + header + 8);
    EXPECT_EQ(peek_text(record.second_text().get()), c.expected_second);
    EXPECT_EQ(record.first_text_copy().get(), record.first_text().get());
    EXPECT_EQ(record.second_text_copy().get(), record.second_text().get());
    EXPECT_EQ(record.body_kind().get(), c.body_kept ? 16 : 0);
    // The attachment depends on the entry: the kept body, the first text for a script message,
    // otherwise 0.
    const std::uint32_t attachment = c.body_kept   ? record.event_body()
                                     : c.mode == 1 ? record.first_text().get()
                                                   : 0;
    EXPECT_EQ(record.attachment().get(), attachment);
    if (c.body_kept) {
      EXPECT_EQ(peek_bytes(record.event_body(), 48), peek_bytes(kBody, 48));
    }
    // With place address 0 the words are cleared and not left as the heap block had them.
    for (std::uint32_t n = 0; n < 5; ++n) EXPECT_EQ(record.place_word(n).get(), 0);
    EXPECT_EQ(kMessageLogTop.get(), 0);
  }
}

TEST_F(MessageLog, ThePlaceKindChoosesWordFourOrFive) {
  struct Case {
    std::int8_t kind;
    std::int16_t last_word;
  };
  // The words are 10 to 15, so 14 is word 4 and 15 is word 5. Kind 0x40 already takes word 5. Kind
  // -1 takes word 4 although its byte, 0xFF, has bit 0x40 set and is the larger one unsigned, so
  // the kind has to be treated as signed.
  for (const Case& c : {Case{0x45, 15}, Case{0x35, 14}, Case{-1, 14}, Case{0x40, 15}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const MessageRecord record = build(0, 0, 0, kPlace, c.kind);
    EXPECT_EQ(record.place_word(0).get(), 10);
    EXPECT_EQ(record.place_word(1).get(), 11);
    EXPECT_EQ(record.place_word(2).get(), 12);
    EXPECT_EQ(record.place_kind().get(), c.kind);
    EXPECT_EQ(record.place_last_word().get(), c.last_word);
  }
}

TEST_F(MessageLog, NewEntriesGoAtTheHead) {
  const MessageRecord first = build(text("one"), 0, 0, 0, -1);
  const MessageRecord second = build(text("two"), 1, 0, 0, -1);
  EXPECT_EQ(list_data(kMessageLog.get()),
            (std::vector<std::uint32_t>{second.address(), first.address()}));
}

TEST_F(MessageLog, ALongSuffixIsCutToTheBytesKeptForIt) {
  poke_text(kScriptSuffix, " and a suffix far too long");
  reset_shell_heap_fakes(true);
  // The block is 40 + 7 + 2 + 3 + 14 = 66 bytes. The cut text ends at 40 + 8 + 2 + 14 + 1 = 65,
  // while the whole suffix of 26 characters would run to 77.
  const MessageRecord record = build(text("hi"), 1, 0, 0, -1);
  EXPECT_EQ(peek_text(record.second_text().get()), "hi and a suffix ");  // 14 characters kept
  expect_no_heap_overruns();
}

TEST_F(MessageLog, ARecordThatCannotBeAllocatedEndsTheGameAndAddsNothing) {
  arm_assertion(kNoRecordMemory);
  g_shell_fakes.alloc_fails = true;
  expect_game_end([] { game_call<GameFn::message_text_list_build>(kTitle, 0u, 1u, 0u, 0u, -1); });
  expect_assertion(kNoRecordMemory);
  // The failure has to come before anything is linked in, so the log's head is still 0.
  EXPECT_EQ(kMessageLog.get(), 0u);
}

}  // namespace

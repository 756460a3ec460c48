/*
 * Builds the guest-memory state that the location text tests share and turns the parser's raw
 * output into a Remark. SetUp writes the speaker table and the end texts, clears the location
 * record and then installs the sample block; a test may swap in its own block afterwards. parse()
 * calls the game's parser through its binding and copies the text out of guest memory.
 */
#include "tests/game/locations/location_text_test.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_text_block.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Has to hold the longest block a test uses together with the bytes placed behind it.
constexpr std::uint32_t kTextBlockBytes = 1024;
// Read as a further speaker line by a scan that overruns the block.
constexpr std::string_view kBehindTheBlock = "\nAnn, Behind\r\n7\r\n";

struct SpeakerName {
  const char* name;
  std::int32_t speaker;
};
// The lower-case "bob" makes a match with "Bob" in a block depend on comparing without case.
constexpr std::array kSpeakerNames = {SpeakerName{"Bo", kSpeakerBo}, SpeakerName{"bob", kSpeakerBob},
                                      SpeakerName{"Ann", kSpeakerAnn},
                                      SpeakerName{"Cid", kSpeakerCid}};

}  // namespace

void LocationTextTest::SetUp() {
  ScriptTest::SetUp();
  const std::uint32_t names = fixture_block(64);
  std::uint32_t name = names;
  // Names sit 8 bytes apart, which leaves 7 characters and the terminator for each; the 64 bytes
  // hold eight of them.
  for (std::uint32_t i = 0; i < kSpeakerNames.size(); ++i) {
    poke_text(name, kSpeakerNames[i].name);
    const std::uint32_t entry = kLocationSpeakerTable + i * kLocationSpeakerEntryBytes;
    wr32(entry, name);
    wr32(entry + 4, static_cast<std::uint32_t>(kSpeakerNames[i].speaker));
    name += 8;
  }
  for (const std::uint32_t end_text :
       {kTextBlockEndInEntry, kTextBlockEndAtNumber, kTextBlockEndInSection})
    poke_text(end_text, "END");
  // Must come before use_text_block, which stores the block's address and size in this record.
  guest_zero_range(current_location(), kLocationRecordBytes);
  block_ = fixture_block(kTextBlockBytes);
  use_text_block(sample_text_block());
}

void LocationTextTest::use_text_block(std::string_view text) {
  std::string bytes(text);
  bytes += kBehindTheBlock;
  poke_bytes(block_, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  wr32(current_location() + kLocationTexts, block_);
  // The size leaves out the bytes behind the block; only this tells a routine where the text ends.
  wr32(current_location() + kLocationTextBytes, static_cast<std::uint32_t>(text.size()));
}

LocationTextTest::Remark LocationTextTest::parse(std::int32_t speaker, std::int32_t variant) {
  // The first word receives the text's length, the second the number. Both start as -1, so a
  // number the parser never writes reads as -1.
  GuestFrame words(8);
  wr32(words.address(), 0xFFFFFFFF);
  wr32(words.address() + 4, 0xFFFFFFFF);
  const std::uint32_t text = game_call<GameFn::parse_location_text_entry>(
      speaker, variant, words.address(), words.address() + 4);
  Remark remark;
  remark.number = rds32(words.address() + 4);
  // An address of 0 means no remark, and the length is then not used. The number is taken either
  // way, as an entry can have an interval but no line for the speaker.
  if (text != 0) {
    const std::uint32_t length = rd32(words.address());
    for (std::uint32_t i = 0; i < length; ++i) remark.text += static_cast<char>(rd8(text + i));
  }
  return remark;
}

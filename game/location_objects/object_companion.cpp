/*
 * Builds a companion record for an id from its script resource. The loader allocates the record,
 * formats the resource's name from the id and, when the resource exists, checks its leading token,
 * copies header fields by table and hands the rest to the section reader. Each section's token
 * selects the companion field that receives the parsed script list. A wrong leading token, an
 * unknown section or a repeated one ends in an assertion.
 */
#include "game/location_objects/object_companion.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/shell/out_of_memory.h"
#include "game/records/object_records.h"
#include "game/location_objects/record_fields.h"
#include "game/location_objects/token_reader.h"
#include "game/location_objects/world_resources.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kAllocationKind = 0x4FEB49;
constexpr std::uint32_t kAllocationSource = 0x4FEB34;
constexpr std::uint32_t kAllocationLine = 1091;
constexpr std::uint32_t kScriptNameFormat = 0x4FEB54;

constexpr std::uint16_t kScriptToken = 0x1139;

// Companion fields by their offsets in the script header; the header's bytes
// +0 to +13 are read.
constexpr std::uint32_t kCompanionHeaderBytes = 14;
// Each row gives the companion field, the header offset and the size in bytes. Offset 6 fills both
// the counter and its start value, and offset 8 fills both byte 8 and the threshold.
constexpr RecordField kHeaderFields[] = {
    {kCompanionValue0, 0, 4},  {kCompanionSavedValue, 4, 2}, {kCompanionCounterStart, 6, 1},
    {kCompanionCounter, 6, 1}, {kCompanionByte8, 8, 1},      {kCompanionThreshold, 8, 1},
    {kCompanionByte11, 12, 1}, {kCompanionByte12, 13, 1},    {kCompanionByte13, 10, 1},
    {kCompanionByte14, 11, 1},
};

// The three sections, each allowed once, with the assertion of a second one.
struct ScriptSection {
  std::uint16_t token;
  std::uint32_t list;
  AssertionFailure repeated;
};
constexpr std::array<ScriptSection, 3> kSections = {{
    {0x1136, kCompanionThresholdScripts, {0x4FEBD7, 0x4FEBC0, 0x4FEBF0, 0x4FEBDB, 1131, 0x4FEC14}},
    {0x1137, kCompanionSecondScripts, {0x4FEC41, 0x4FEC2B, 0x4FEC5A, 0x4FEC45, 1138, 0x4FEC7E}},
    {0x1138, kCompanionZeroScripts, {0x4FECAB, 0x4FEC94, 0x4FECC4, 0x4FECAF, 1145, 0x4FECE8}},
}};

constexpr AssertionFailure kNotAScript{0x4FEB71, 0x4FEB5F, 0x4FEB8A, 0x4FEB75, 1100, 0x4FEBAE};
constexpr AssertionFailure kUnknownCompanionSection{0x4FED15, 0x4FECFF, 0x4FED2E, 0x4FED19, 1150, 0x4FED52};

// Sections may come in any order or be absent; the list field of an absent one is not written
// here. For example, token 0x1137 stops the search at index 1, so its list goes to
// kCompanionSecondScripts, and another 0x1137 then finds seen[1] set.
void read_sections(TokenReader& in, std::uint32_t end, std::uint32_t companion) {
  std::array<bool, kSections.size()> seen{};
  GuestFrame cursor(4);
  while (in.position() < end) {
    const std::uint16_t token = in.word();
    std::size_t index = 0;
    while (index < kSections.size() && kSections[index].token != token) ++index;
    if (index == kSections.size())
      fail_assertion(GameFn::object_companion_load, kAssertionExitCode, kUnknownCompanionSection);
    if (seen[index])
      fail_assertion(GameFn::object_companion_load, kAssertionExitCode, kSections[index].repeated);
    seen[index] = true;
    // The parser takes the address of a position, not the reader itself, so the position goes out
    // through the guest frame and the advanced one is read back. Without that, the next token
    // would be read from inside this section.
    wr32(cursor.address(), in.position());
    wr32(companion + kSections[index].list, game_call<GameFn::object_desc_parse>(cursor.address()));
    in.move_to(rd32(cursor.address()));
  }
}

}  // namespace

std::uint32_t object_companion_load(std::uint32_t id) {
  const std::uint32_t companion = game_call<GameFn::mem_alloc>(kCompanionBytes, kAllocationKind,
                                                               kAllocationSource, kAllocationLine);
  // Without memory the game ends with the exit code of its neighbours' ends.
  if (companion == 0)
    fail_out_of_memory(GameFn::object_companion_load, kCompanionBytes, kAssertionExitCode);

  GuestFrame name(kResourceNameBytes);
  format_resource_name(name.address(), kScriptNameFormat, id);
  const std::optional<LoadedResource> resource = load_world_resource(name.address());
  // A missing resource is no error: the caller still gets the record, with no header field or list
  // filled in.
  if (!resource) return companion;

  const ScopedResourceBound bound({resource->end, name.address()});
  TokenReader in(resource->block, GameFn::object_companion_load);
  if (in.word() != kScriptToken)
    fail_assertion(GameFn::object_companion_load, kAssertionExitCode, kNotAScript);
  const std::uint32_t header = in.take(in.length());
  require_resource_bytes(header, kCompanionHeaderBytes, GameFn::object_companion_load);
  copy_record_fields(companion, header, kHeaderFields);
  read_sections(in, resource->end, companion);
  // The reader and the header address point into this block, so it is released only after the last
  // section.
  game_call<GameFn::release_resource>(resource->block);
  return companion;
}

/*
 * Finds the response to a verb by scoring the entries of a table, and splits '@' references into
 * their numbers. The two jobs share no state. The field copier serves the second job and takes its
 * stop characters from the caller, so references with other field rules can use it too.
 */
#include "game/scripts/dialogue_responses.h"

#include "game/binding/game_function.h"
#include "game/shell/own_debug_line.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kResponseTableEnd = -1;
constexpr std::int32_t kResponseAny = -1;
constexpr std::uint32_t kResponseVerbScore = 0x200;
constexpr std::uint32_t kResponseExactScore = 0x222;

// A target match outweighs an object match: with the right verb, exact target and wrong object
// give 0x220, any target and exact object 0x212. A mismatch adds nothing but does not rule the
// entry out.
std::uint32_t response_score(std::uint32_t entry, std::int32_t verb, std::int32_t object,
                             std::int32_t target) {
  const std::int32_t entry_object = rds32(entry + 4);
  const std::int32_t entry_target = rds32(entry + 8);
  std::uint32_t score = 0;
  if (rds32(entry) == verb) score += kResponseVerbScore;
  if (entry_target == target) score += 0x20;
  if (entry_target == kResponseAny) score += 0x10;
  if (entry_object == object) score += 0x02;
  if (entry_object == kResponseAny) score += 0x01;
  return score;
}

}  // namespace

std::uint32_t copy_reference_field(std::uint32_t from, std::uint32_t field,
                                   std::string_view stops) {
  std::uint32_t length = 0;
  std::uint32_t at = from;
  // Scanning goes on after 15 characters without storing, so the returned address is the real
  // separator even when the field was cut.
  for (std::uint8_t c = rd8(at); c != 0 && stops.find(static_cast<char>(c)) == std::string_view::npos;
       c = rd8(++at))
    if (length < kReferenceFieldBytes - 1) wr8(field + length++, c);
  wr8(field + length, 0);
  return at;
}

std::uint32_t dialogue_find_response(std::int32_t verb, std::int32_t object, std::int32_t target) {
  // A target of -1 has this bit set too.
  if ((target & kResponseTargetNone) != 0) return 0;
  if ((target & kResponseTargetClass) != 0) target = kResponseTargetClass;
  std::uint32_t best_score = 0;
  std::uint32_t best = 0;
  for (std::uint32_t entry = kDialogueResponseTable; rds32(entry) != kResponseTableEnd;
       entry += kDialogueResponseBytes) {
    const std::uint32_t score = response_score(entry, verb, object, target);
    // Without the verb a score stays below 0x200. Of two equal entries the earlier one wins.
    if (score > best_score && score >= kResponseVerbScore) {
      best_score = score;
      best = rd32(entry + 12);
      if (score == kResponseExactScore) break;
    }
  }
  return best;
}

void dialogue_parse_reference(std::uint32_t text, std::uint32_t first, std::uint32_t second) {
  std::uint32_t p = text;
  if (rd8(p) == '1') {
    debug_line_of_own_format("Reference %s\n", text);
    ++p;
  }
  if (rd8(p) != '@') {
    wr32(first, static_cast<std::uint32_t>(-1));
    wr32(second, static_cast<std::uint32_t>(-1));
    return;
  }
  GuestFrame fields(2 * kReferenceFieldBytes);
  const std::uint32_t first_field = fields.address();
  const std::uint32_t second_field = fields.address() + kReferenceFieldBytes;
  const std::uint32_t comma = copy_reference_field(p + 1, first_field, ",");
  wr32(first, game_call<GameFn::atoi>(first_field));
  if (rd8(comma) != ',') {
    wr32(second, static_cast<std::uint32_t>(-1));
    return;
  }
  // Only a space ends this field: "@12,3,4" leaves "3,4" here, and atoi reads 3.
  copy_reference_field(comma + 1, second_field, " ");
  wr32(second, game_call<GameFn::atoi>(second_field));
}

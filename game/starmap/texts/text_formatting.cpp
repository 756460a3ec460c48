/*
 * Builds short texts in guest memory and chooses between the two names of a record. The formatters
 * share the buffer at kFormattedText: a copy through kResult replaces the old text and appends
 * extend it, so a caller has to use the text before the next formatter runs. Their digits come
 * from decimal_text, which runs append_decimal on a scratch buffer of its own. The name choosers
 * leave the shared buffer alone and answer a guest pointer to one of the record's names.
 */
#include "game/starmap/texts/text_formatting.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/crt/bounded_text.h"
#include "game/crt/guest_text.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kMinusText = 0x4F67DE;
// Class letters of the tens 0 to 5, two bytes apart, and the letter of any
// other tens; the text behind the code.
constexpr std::uint32_t kClassLetters = 0x4F67CA;
constexpr std::int32_t kClassLetterCount = 6;
constexpr std::uint32_t kOtherClassLetter = 0x4F67D6;
constexpr std::uint32_t kClassCodeEnd = 0x4F67D8;
constexpr std::uint32_t kTenthsMinus = 0x4F67D9;
constexpr std::uint32_t kTenthsPoint = 0x4F67DB;
constexpr std::uint32_t kTenthsEnd = 0x4F67DD;
// Labels of the indexes 0 to 14, two bytes apart, and of any other index.
constexpr std::uint32_t kIndexLabels = 0x4F67E0;
constexpr std::int32_t kIndexLabelCount = 15;
constexpr std::uint32_t kOtherIndexLabel = 0x4F67FE;
// One character and its terminator. The six class letters thus fill 12 bytes from 0x4F67CA and end
// where the letter for other tens begins, and the 15 labels end at 0x4F67FE in the same way.
constexpr std::uint32_t kLiteralSpacing = 2;
// The digits of a 16-bit magnitude and a terminator.
constexpr std::uint32_t kDecimalDigitBytes = 6;
// A minus text longer than the world's largest text would be cut anyway.
constexpr std::uint32_t kLongestMinusText = 3000;

struct KindName {
  std::uint8_t code;
  std::uint32_t text;
};
// No code appears twice, which get_kind_name relies on because it does not stop at a match.
constexpr std::array<KindName, 15> kKindNames = {{{0x20, 0x4F6700},
                                                  {0x21, 0x4F6705},
                                                  {0x22, 0x4F670C},
                                                  {0x40, 0x4F6711},
                                                  {0x41, 0x4F6722},
                                                  {0x42, 0x4F672C},
                                                  {0x43, 0x4F6736},
                                                  {0x44, 0x4F6743},
                                                  {0x45, 0x4F674D},
                                                  {0x46, 0x4F675D},
                                                  {0x80, 0x4F676C},
                                                  {0x81, 0x4F677E},
                                                  {0x82, 0x4F679C},
                                                  {0x83, 0x4F67B9},
                                                  {0x84, 0x4F67C2}}};

const BoundedText kResult(kFormattedText, kFormattedTextBytes);

std::uint32_t second_name_or_name(GuestField<std::uint32_t> second_name,
                                  const WorldTextRecord& record) {
  return second_name.get() != 0 ? second_name.get() : record.name().get();
}

}  // namespace

void append_decimal(std::int32_t value, std::uint32_t text) {
  // Only the low 16 bits count, so 65535 is written as -1. Widening back to 32 bits lets -32768 be
  // negated to 32768 below.
  const auto number = std::int32_t{static_cast<std::int16_t>(value)};
  if (number < 0) game_call<GameFn::strcat>(text, kMinusText);
  // Measured after the minus text has been appended, so that the digits land behind it.
  const std::uint32_t end = text + guest_text_length(text);
  write_guest_text(end, std::to_string(number < 0 ? -number : number));
}

std::string decimal_text(std::int32_t value) {
  const GuestFrame scratch(guest_text_length(kMinusText, kLongestMinusText) + kDecimalDigitBytes);
  // append_decimal adds to an existing text, so the scratch buffer must start out as an empty one.
  wr8(scratch.address(), 0);
  game_call<GameFn::append_decimal>(value, scratch.address());
  return read_guest_text(scratch.address());
}

std::uint32_t format_class_code(std::int32_t value) {
  const auto code = std::int32_t{static_cast<std::int16_t>(value)};
  // 47 gives tens 4, the letter at offset 8, and the digit 7. Division truncates toward zero, so
  // -5 has tens 0 and units -5, while -15 has tens -1 and takes the other letter.
  const std::int32_t tens = code / 10;
  kResult.copy(tens >= 0 && tens < kClassLetterCount
                   ? kClassLetters + kLiteralSpacing * static_cast<std::uint32_t>(tens)
                   : kOtherClassLetter);
  kResult.append(decimal_text(code - 10 * tens));
  kResult.append(kClassCodeEnd);
  return kFormattedText;
}

std::uint32_t format_tenths(std::int32_t value) {
  std::int32_t tenths = static_cast<std::int16_t>(value);
  // A value that is not negative reaches the appends without a copy, so the text of the call
  // before has to be emptied here.
  wr8(kFormattedText, 0);
  if (tenths < 0) {
    kResult.copy(kTenthsMinus);
    // The sign is written separately and then dropped, because the quotient alone would lose it:
    // -5 has 0 whole units and must still show the minus. -37 is split into 3 and 7.
    tenths = -tenths;
  }
  kResult.append(decimal_text(tenths / 10));
  kResult.append(kTenthsPoint);
  kResult.append(decimal_text(tenths % 10));
  kResult.append(kTenthsEnd);
  return kFormattedText;
}

std::uint32_t get_kind_name(std::uint32_t code) {
  // Compares the low byte only, so 0x120 finds the entry of 0x20.
  for (const KindName& kind : kKindNames)
    if (kind.code == static_cast<std::uint8_t>(code)) kResult.copy(kind.text);
  return kFormattedText;
}

std::uint32_t get_index_label(std::uint32_t index) {
  // The low byte is taken as signed, so 0xFF becomes -1 and gets the other label, while index 3
  // takes the label at offset 6.
  const auto label = std::int32_t{static_cast<std::int8_t>(index)};
  kResult.copy(label >= 0 && label < kIndexLabelCount
                   ? kIndexLabels + kLiteralSpacing * static_cast<std::uint32_t>(label)
                   : kOtherIndexLabel);
  return kFormattedText;
}

// The same address is viewed as two record types: one supplies the offset of the second name, the
// other the common name that stands in when the second name's pointer is 0.
std::uint32_t get_field36_or_default(std::uint32_t record) {
  return second_name_or_name(CellObject(record).second_name(), WorldTextRecord(record));
}

std::uint32_t get_field44_or_default(std::uint32_t record) {
  return second_name_or_name(PlanetRecord(record).second_name(), WorldTextRecord(record));
}

std::uint32_t get_field48_or_default(std::uint32_t record) {
  return second_name_or_name(SystemEntry(record).display_name(), WorldTextRecord(record));
}

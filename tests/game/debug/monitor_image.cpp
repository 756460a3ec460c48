/*
 * Lays out in guest memory the data the debug monitor reads, and hands the monitor's texts to
 * callers as address and text pairs. write_monitor_image and write_watch_tables store their values
 * at once, while the four text functions write nothing and return views of constant tables, so the
 * caller has to place those texts itself. The two writers touch separate addresses and neither
 * reads what the other wrote, so they can run in either order. Nothing is allocated here.
 */
#include "tests/game/debug/monitor_image.h"

#include "game/debug/monitor_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The factors, these divisors and the mouse row divisor are five doubles packed eight bytes apart,
// from 0x4F30AE to 0x4F30CE. The last one ends at 0x4F30D6, where "Quit?" begins, so none of them
// can move or widen alone.
constexpr std::uint32_t kPercentDivisors[] = {0x4F30BE, 0x4F30C6};
constexpr std::uint32_t kPercentFactors[] = {0x4F30AE, 0x4F30B6};
constexpr std::uint32_t kMouseRowDivisor = 0x4F30CE;

using G = MonitorImageGlyphs;

// A replacement text must fit, with its terminating zero, before the next address: "File" takes
// five bytes and fills 0x4F2C04 up to 0x4F2C09 exactly.
constexpr ImageText kMenuTexts[] = {
    {0x4F2BE3, "Debug console"},
    {0x4F2C04, "File"},         {0x4F2C09, "Save window"},  {0x4F2C16, "Show file"},
    {0x4F2C20, "-"},            {0x4F2C22, "Quit monitor"}, {0x4F2C30, "Entries"},
    {0x4F2C38, "Store entries"}, {0x4F2C47, "Refresh all"}, {0x4F2C54, "Tools"},
    {0x4F2C5A, "Flush frame"},  {0x4F2C6C, "-"},            {0x4F2C6E, "Do nothing"},
    {0x4F2C7A, "No operation"}, {0x4F2C8E, "Counters"},     {0x4F2C9B, "DPMI memory"},
    {0x4F2CA8, "-"},            {0x4F2CAA, "Ask for a text"}, {0x4F2CBE, "Ask number A"},
    {0x4F2CD1, "Ask number B"}, {0x4F2CE4, "-"},            {0x4F2CE6, "World"},
    {0x4F2CEE, "Inspect"},      {0x4F2CFD, "Find object"},  {0x4F2D11, "-"},
    {0x4F2D13, "Enter loc"},    {0x4F2D1E, "Build scene"},  {0x4F2D2A, "Load object"},
    {0x4F2D36, "-"},            {0x4F2D38, "Dump systems"}, {0x4F2D49, "Space"},
    {0x4F2D50, "Ship event"},   {0x4F2D5D, "Script B"},     {0x4F2D69, "Script A"},
    {0x4F2D75, "-"},            {0x4F2D77, "Player event"}, {0x4F2D88, "Player scr B"},
    {0x4F2D98, "Player scr A"}, {0x4F2DA8, "-"},            {0x4F2DAA, "Action B"},
    {0x4F2DB6, "Action A"},     {0x4F2DC3, "-"},            {0x4F2DC5, "AI trace"},
    {0x4F2DD2, "-"},            {0x4F2DD4, "Print text"},   {0x4F2E39, "MONITOR"},
    {0x4F2E96, "]"},
};

// "Ask" starts exactly at kWatchTextsEnd, and "Quit" with its zero ends at 0x4F2EFC, just below
// kMonitorTextsEnd.
constexpr ImageText kBoxTexts[] = {
    {0x4F2ECD, "Ask"}, {0x4F2ED1, "Yes"},   {0x4F2ED8, "No"},    {0x4F2EE1, "Say"},
    {0x4F2EE5, "OK"},  {0x4F2EEC, "Qry"}, {0x4F2EF0, "Enter"}, {0x4F2EF7, "Quit"},
};

// Both tables hold one 32-bit value per type code, so the value for a code lies at the base plus
// four times the code.
constexpr std::uint32_t kElementSizes = 0x50339C;
constexpr std::uint32_t kFormatCases = 0x42D95C;
constexpr std::uint32_t kWatchTypeCodes = 12;

// "%s" with its zero ends exactly where the box texts begin, so it has no room to grow.
constexpr ImageText kWatchTexts[] = {{0x4F2E98, "no record"},
                                     {0x4F2EB7, "%x"},
                                     {0x4F2EBA, "yes"},
                                     {0x4F2EBF, "no"},
                                     {0x4F2ECA, "%s"}};

constexpr ImageText kCommandTexts[] = {
    {0x4F30D6, "Quit?"},        {0x4F30F5, "Bye"},          {0x4F311F, "Quit by monitor"},
    {0x4F3142, "Show which?"},  {0x4F3154, "r"},            {0x4F3157, "Cannot open"},
    {0x4F316C, "%s"},           {0x4F316F, "Save to?"},     {0x4F3184, "w"},
    {0x4F3188, "Cannot write"}, {0x4F319D, "H1\n"},         {0x4F31CB, "T:%s\n"},
    {0x4F31F1, "H3\n"},         {0x4F3220, "H4\n"},         {0x4F3250, "%s=%s\n"},
    {0x4F3257, "%c"},           {0x4F325A, "\n"},           {0x4F325C, "Store?"},
    {0x4F3274, "Text?"},        {0x4F328D, "Number A?"},    {0x4F32AB, "Number B?"},
    {0x4F32CC, "Set?"},         {0x4F32D9, "0 to 4"},       {0x4F32F7, "Load id?"},
    {0x4F3304, "Location?"},    {0x4F3311, "Scene?"},       {0x4F331F, "Object?"},
    {0x4F332E, "%d"},           {0x4F3331, "100% found"},   {0x4F3347, "Not found"},
};

}  // namespace

void write_monitor_image(std::uint32_t mouse_record) {
  // The order is that of the bytes in memory. The two zeros fill the places that hold the brackets
  // in the table below, which keeps the horizontal and vertical characters at offsets 6 and 7 in
  // both tables.
  const char window_glyphs[] = {G::kGlyphWindowTopLeft,    G::kGlyphWindowBottomLeft,
                                G::kGlyphWindowTopRight,   G::kGlyphWindowBottomRight,
                                0,                         0,
                                G::kGlyphWindowHorizontal, G::kGlyphWindowVertical};
  for (std::uint32_t i = 0; i < sizeof window_glyphs; ++i)
    wr8(monitor_glyph::kWholeWindowFrame + i, static_cast<std::uint8_t>(window_glyphs[i]));
  const char glyphs[] = {G::kGlyphTopLeft,     G::kGlyphBottomLeft,   G::kGlyphTopRight,
                         G::kGlyphBottomRight, G::kGlyphRightBracket, G::kGlyphLeftBracket,
                         G::kGlyphHorizontal,  G::kGlyphVertical,     G::kGlyphSecondButton,
                         G::kGlyphFirstButton, G::kGlyphCloseBox,     G::kGlyphResizeGrip,
                         G::kGlyphUpArrow,     G::kGlyphDownArrow,    G::kGlyphRightArrow,
                         G::kGlyphLeftArrow,   G::kGlyphThumb,        G::kGlyphTrack};
  for (std::uint32_t i = 0; i < sizeof glyphs; ++i)
    wr8(monitor_glyph::kTopLeft + i, static_cast<std::uint8_t>(glyphs[i]));
  // A percentage is a value from 0 to 100, hence 100.0 for the divisors and the factors alike.
  for (const std::uint32_t divisor : kPercentDivisors) wrf64(divisor, 100.0);
  for (const std::uint32_t factor : kPercentFactors) wrf64(factor, 100.0);
  wrf64(kMouseRowDivisor, 19.2);  // 480 pixels onto 25 rows
  // Just the address is stored, so the record must stay in place for as long as the monitor reads
  // the mouse.
  wr32(kMonitorMouseRecordPointer, mouse_record);
}

std::span<const ImageText> monitor_menu_texts() { return kMenuTexts; }

std::span<const ImageText> monitor_box_texts() { return kBoxTexts; }

void write_watch_tables() {
  // Indexed by type code. Code 9, for example, puts size 8 at 0x50339C + 36 = 0x5033C0 and its
  // case at 0x42D95C + 36 = 0x42D980.
  const std::uint32_t sizes[kWatchTypeCodes] = {1, 4, 4, 4, 4, 4, 2, 4, 4, 8, 1, 1};
  // Codes 1, 2, 4, 5 and 7 share one case address; the other seven codes have one of their own.
  const std::uint32_t cases[kWatchTypeCodes] = {0x42D7B9, 0x42D7F3, 0x42D7F3, 0x42D8F3,
                                                0x42D7F3, 0x42D7F3, 0x42D8CF, 0x42D7F3,
                                                0x42D834, 0x42D915, 0x42D85C, 0x42D937};
  for (std::uint32_t i = 0; i < kWatchTypeCodes; ++i) {
    wr32(kElementSizes + 4 * i, sizes[i]);
    wr32(kFormatCases + 4 * i, cases[i]);
  }
}

std::span<const ImageText> watch_texts() { return kWatchTexts; }

std::span<const ImageText> monitor_command_texts() { return kCommandTexts; }

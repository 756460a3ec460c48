// What the debug monitor reads of the data image, written where it reads
// it: the character tables (the plain characters below), the scroll bars'
// divisors and factors, the mouse's row divisor, the pointer to its mouse
// record, its texts (the console's title, the five menus and their items,
// the menu bar's tag, the minimized bars' suffix, the boxes' titles and
// buttons) and the watch windows' tables and texts. The monitor's tests and
// the synthetic install both lay it out.
#pragma once

#include <cstdint>
#include <span>

#include "tests/game/support/image_texts.h"

// The characters of the data image's tables.
struct MonitorImageGlyphs {
  static constexpr char kGlyphTopLeft = '1', kGlyphBottomLeft = '2', kGlyphTopRight = '3',
                        kGlyphBottomRight = '4', kGlyphRightBracket = ']',
                        kGlyphLeftBracket = '[', kGlyphHorizontal = '-', kGlyphVertical = '|',
                        kGlyphSecondButton = 'v', kGlyphFirstButton = '^', kGlyphCloseBox = 'x',
                        kGlyphResizeGrip = 'g', kGlyphUpArrow = 'A', kGlyphDownArrow = 'V',
                        kGlyphRightArrow = '>', kGlyphLeftArrow = '<', kGlyphThumb = 'T',
                        kGlyphTrack = ':', kGlyphWindowTopLeft = 'a', kGlyphWindowBottomLeft = 'b',
                        kGlyphWindowTopRight = 'c', kGlyphWindowBottomRight = 'd',
                        kGlyphWindowHorizontal = '=',
                        kGlyphWindowVertical = '!';
};

// The tables, divisors and factors, and `mouse_record` as the monitor's
// mouse record.
void write_monitor_image(std::uint32_t mouse_record);

// The console's title, the menus with their items, the tag and the suffix,
// in address order, all below kMonitorTextsEnd.
std::span<const ImageText> monitor_menu_texts();
// The titles and button labels of the message, question and query boxes:
// "Say" with "OK", "Ask" with "Yes" and "No", "Qry" with "Enter" and "Quit".
std::span<const ImageText> monitor_box_texts();
inline constexpr std::uint32_t kMonitorTextsEnd = 0x4F2F00;

// The watch windows' element sizes and format cases by type code: 0 a byte
// (yes or no), 3 an integer, 5 a float, 6 a short, 7 scanned, 8 a text, 9 a
// double, 10 flags, 11 a character; 1, 2 and 4 words.
void write_watch_tables();
// Their fixed texts: the message of a missing record ("no record"), the scan
// format of type code 7 ("%x"), "yes", "no" and the format of a text ("%s"),
// in address order, all below kWatchTextsEnd.
std::span<const ImageText> watch_texts();
inline constexpr std::uint32_t kWatchTextsEnd = 0x4F2ECD;

// The texts of the File, Entries, Tools and World menus' commands: their
// prompts, questions, messages, open modes and the formats of a saved
// window, in address order, all below kMonitorCommandTextsEnd.
std::span<const ImageText> monitor_command_texts();
inline constexpr std::uint32_t kMonitorCommandTextsEnd = 0x4F3364;

// The picture and model library's end on a load it cannot recover from: its
// report, a key wait and the library's fatal exit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "game/registry/registry.h"

// One line of the report.
struct LoadReportLine {
  enum class Kind { text, with_int, with_int_2, with_float, problem };

  // A text of the game's data as it stands.
  static LoadReportLine text(std::uint32_t text) { return {Kind::text, text, 0, 0, {}}; }
  // A format text of the game's data with one value, made by
  // `picture_format_int`, `picture_format_int_2` or `picture_format_float`.
  static LoadReportLine with_int(std::uint32_t format, std::uint32_t value) {
    return {Kind::with_int, format, value, 0, {}};
  }
  static LoadReportLine with_int_2(std::uint32_t format, std::uint32_t value) {
    return {Kind::with_int_2, format, value, 0, {}};
  }
  static LoadReportLine with_float(std::uint32_t format, float value) {
    return {Kind::with_float, format, 0, value, {}};
  }
  // A line for which the game's data has no text: "<file>: <what>", the
  // file's name read from guest memory.
  static LoadReportLine problem(std::uint32_t file_name, std::string_view what) {
    return {Kind::problem, file_name, 0, 0, std::string(what)};
  }

  Kind kind;
  std::uint32_t text_or_format;  // the file's name for a problem
  std::uint32_t int_value;
  float float_value;
  std::string what;
};

// The report: `picture_error_begin`, each line through `picture_message`,
// `picture_wait_key`, the closing text through `picture_message`,
// `picture_error_end`, then `picture_fatal_exit`, which ends the program with
// exit code 1. The lines show on the debug screen only while the debug flag
// is on; they are also logged at once and told to the user when the program
// has ended. `caller` is the game function that fails; does not come back.
[[noreturn]] void fail_picture_load(GameFn caller, std::initializer_list<LoadReportLine> lines);

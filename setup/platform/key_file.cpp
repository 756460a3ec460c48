#include "setup/platform/key_file.h"

std::string escape_key_file_value(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string quote_exec_argument(std::string_view argument) {
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string key_file_text(std::string_view group, const KeyFileEntries& entries) {
  std::string text = "[" + std::string(group) + "]\n";
  for (const auto& [key, value] : entries) text += key + "=" + escape_key_file_value(value) + "\n";
  return text;
}

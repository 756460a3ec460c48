/*
 * Runs TerminalPrompt on temporary files in place of the terminal's streams, then reads back what
 * it wrote. Questions and warnings are expected in the error stream, information in the output
 * stream.
 */
#include "setup/core/console_prompt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// The rewind lets the prompt read from the start; C also requires repositioning between writing
// and reading the same stream.
File file_with(const std::string& text) {
  File file(std::tmpfile(), &std::fclose);
  std::fputs(text.c_str(), file.get());
  std::rewind(file.get());
  return file;
}

std::string text_of(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    text.push_back(static_cast<char>(c));
  return text;
}

}  // namespace

TEST(TerminalPrompt, OnlyAnAnswerStartingWithYIsYes) {
  // A leading blank, an empty line and the end of input all count as no. Without a terminal even a
  // typed y is no.
  const struct {
    const char* typed;
    bool interactive;
    bool yes;
  } cases[] = {
      {"y\n", true, true}, {"Yes please\n", true, true}, {"n\n", true, false}, {"\n", true, false},
      {"", true, false},   {" y\n", true, false},        {"y\n", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    File in = file_with(c.typed);
    File out = file_with("");
    File err = file_with("");
    TerminalPrompt prompt(in.get(), out.get(), err.get(), c.interactive);
    EXPECT_EQ(prompt.ask("Velmora uninstall", "Remove it?"), c.yes);
    const std::string asked = text_of(err.get());
    EXPECT_EQ(asked.rfind("Velmora uninstall: Remove it?", 0), 0u) << asked;
    // The hint about --quiet must appear exactly when nobody can answer.
    EXPECT_EQ(asked.find("--quiet") != std::string::npos, !c.interactive) << asked;
  }
}

TEST(TerminalPrompt, InformationGoesToTheOutputAndWarningsToTheErrors) {
  File in = file_with("");
  File out = file_with("");
  File err = file_with("");
  TerminalPrompt prompt(in.get(), out.get(), err.get(), true);
  prompt.tell(MessageKind::information, "Velmora uninstall", "Velmora has been removed.");
  prompt.tell(MessageKind::warning, "Velmora uninstall", "No installation found in /x");
  EXPECT_EQ(text_of(out.get()), "Velmora uninstall: Velmora has been removed.\n");
  EXPECT_EQ(text_of(err.get()), "Velmora uninstall: No installation found in /x\n");
}

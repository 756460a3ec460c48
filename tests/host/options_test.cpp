/*
 * Gives each test default options and a list of what the menu commands asked of the window. SetUp
 * swaps the table of window actions for recorders that append a line of text to the list, and
 * TearDown puts the presenter's actions back.
 */
#include "tests/host/options_test.h"

#include <fstream>
#include <sstream>

#include "runtime/host/host_options.h"
#include "runtime/host/menu_commands.h"

std::vector<std::string> OptionsTest::window_calls;

namespace {

// The action table is filled with plain function addresses, which cannot carry a fixture object;
// hence the static list.
void record_present() { OptionsTest::window_calls.emplace_back("present"); }
void record_show_again() { OptionsTest::window_calls.emplace_back("show again"); }
void record_size(int width, int height) {
  OptionsTest::window_calls.push_back("size " + std::to_string(width) + "x" +
                                      std::to_string(height));
}
void record_fullscreen(bool on) {
  OptionsTest::window_calls.push_back(std::string("fullscreen ") + (on ? "1" : "0"));
}
void record_title(const char* title) {
  OptionsTest::window_calls.push_back(std::string("title ") + title);
}
void record_box(const char* title, const char* text) {
  OptionsTest::window_calls.push_back(std::string("box ") + title + ": " + text);
}

}  // namespace

void OptionsTest::SetUp() {
  GuestMachineTest::SetUp();
  g_host_options = HostOptions{};
  window_calls.clear();
  // Filled by position, so the recorders must stand in the order of the table's fields.
  menu_window_actions() = {&record_present, &record_show_again, &record_size,
                           &record_fullscreen,   &record_title,      &record_box};
}

void OptionsTest::TearDown() {
  menu_window_actions() = presenter_window_actions();
  GuestMachineTest::TearDown();
}

void OptionsTest::write_options(const std::string& text) const {
  // Binary mode keeps the \r\n of the tests' texts as written, and the temporary stream closes the
  // file at the end of the statement, before a load can read it.
  std::ofstream(options_path(), std::ios::binary) << text;
}

std::string OptionsTest::read_options() const {
  std::ifstream in(options_path(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void OptionsTest::load(const char* text) {
  // Null keeps whatever file is there, while "" replaces it with an empty one.
  if (text != nullptr) write_options(text);
  rt_load_options(folder_.path().string());
}

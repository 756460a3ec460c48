// The disc steps of put_file_in_place noted in order while a NotedDiscSteps
// lives: "flush <file>", "rename <from> <to>", "flush folder <folder>". The
// rename is the host's; a file's flush fails while `refuse_file_flushes` is on.
// Header only, so that merix's tests and setup's use the one fake.
#pragma once

#include <string>
#include <vector>

#include "runtime/platform/file_placement.h"

class NotedDiscSteps {
 public:
  NotedDiscSteps() : host_(disc_steps()) {
    steps().clear();
    refuse_file_flushes() = false;
    host_rename() = host_.rename;
    disc_steps() = {&flush_file, &rename, &flush_folder};
  }
  ~NotedDiscSteps() { disc_steps() = host_; }
  NotedDiscSteps(const NotedDiscSteps&) = delete;
  NotedDiscSteps& operator=(const NotedDiscSteps&) = delete;

  static std::vector<std::string>& steps() {
    static std::vector<std::string> taken;
    return taken;
  }
  static bool& refuse_file_flushes() {
    static bool refused = false;
    return refused;
  }

 private:
  using Rename = bool (*)(const char*, const char*);
  static Rename& host_rename() {
    static Rename rename = nullptr;
    return rename;
  }
  static bool flush_file(const char* path) {
    steps().push_back(std::string("flush ") + path);
    return !refuse_file_flushes();
  }
  static bool rename(const char* from, const char* to) {
    steps().push_back(std::string("rename ") + from + " " + to);
    return host_rename()(from, to);
  }
  static bool flush_folder(const char* path) {
    steps().push_back(std::string("flush folder ") + path);
    return true;
  }

  DiscSteps host_;
};

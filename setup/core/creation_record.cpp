/*
 * Keeps the recorders of each thread as a linked list running from the innermost scope outwards.
 * The record functions walk the whole list, while writes_stopped ends at the first recorder that
 * asks to stop.
 */
#include "setup/core/creation_record.h"

namespace {

thread_local ScopedCreationRecorder* innermost_recorder = nullptr;

}  // namespace

ScopedCreationRecorder::ScopedCreationRecorder(CreationRecorder& recorder)
    : recorder_(recorder), outer_(innermost_recorder) {
  innermost_recorder = this;
}

// Scopes must end on their own thread in the reverse order of their creation, or the list would
// point to a recorder scope that is gone.
ScopedCreationRecorder::~ScopedCreationRecorder() { innermost_recorder = outer_; }

void record_folder_created(const std::filesystem::path& folder) {
  for (ScopedCreationRecorder* at = innermost_recorder; at != nullptr; at = at->outer_)
    at->recorder_.folder_created(folder);
}

void record_file_written(const std::filesystem::path& file, bool replaced) {
  for (ScopedCreationRecorder* at = innermost_recorder; at != nullptr; at = at->outer_)
    at->recorder_.file_written(file, replaced);
}

void record_write_failed(const std::filesystem::path& path, const std::error_code& error) {
  for (ScopedCreationRecorder* at = innermost_recorder; at != nullptr; at = at->outer_)
    at->recorder_.write_failed(path, error);
}

bool writes_stopped() {
  for (ScopedCreationRecorder* at = innermost_recorder; at != nullptr; at = at->outer_) {
    if (at->recorder_.stopped()) return true;
  }
  return false;
}

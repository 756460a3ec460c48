#include "setup/core/creation_record.h"

namespace {

thread_local CreationRecorder* current_recorder = nullptr;

}  // namespace

ScopedCreationRecorder::ScopedCreationRecorder(CreationRecorder& recorder)
    : previous_(current_recorder) {
  current_recorder = &recorder;
}

ScopedCreationRecorder::~ScopedCreationRecorder() { current_recorder = previous_; }

void record_folder_created(const std::filesystem::path& folder) {
  if (current_recorder != nullptr) current_recorder->folder_created(folder);
}

void record_file_written(const std::filesystem::path& file) {
  if (current_recorder != nullptr) current_recorder->file_written(file);
}

// The folders and files setup creates, told as they appear to whoever keeps
// a record of them on the thread: an installation keeps its manifest so.
#pragma once

#include <filesystem>

class CreationRecorder {
 public:
  virtual ~CreationRecorder() = default;

  virtual void folder_created(const std::filesystem::path& folder) = 0;
  // A file written whole, new or in place of an older one.
  virtual void file_written(const std::filesystem::path& file) = 0;
};

// Makes the recorder hear of what this thread creates while the object lives.
class ScopedCreationRecorder {
 public:
  explicit ScopedCreationRecorder(CreationRecorder& recorder);
  ~ScopedCreationRecorder();
  ScopedCreationRecorder(const ScopedCreationRecorder&) = delete;
  ScopedCreationRecorder& operator=(const ScopedCreationRecorder&) = delete;

 private:
  CreationRecorder* previous_;
};

// Tell the thread's recorder, when there is one.
void record_folder_created(const std::filesystem::path& folder);
void record_file_written(const std::filesystem::path& file);

// The folders and files setup creates, and the writes that fail, told as they
// happen to whoever keeps a record of them on the thread: an installation
// keeps its manifest so, and undoes what it created when it cannot finish.
#pragma once

#include <filesystem>
#include <system_error>

class CreationRecorder {
 public:
  virtual ~CreationRecorder() = default;

  virtual void folder_created(const std::filesystem::path& folder) = 0;
  // A file written whole; `replaced` when it took the place of an older one.
  virtual void file_written(const std::filesystem::path& file, bool replaced) = 0;
  // A folder or file that could not be created or written, with the system's reason.
  virtual void write_failed(const std::filesystem::path&, const std::error_code&) {}
  // True when the writes it hears of are to stop: their run was asked to stop.
  virtual bool stopped() const { return false; }
};

// Makes the recorder hear of what this thread creates while the object lives,
// as every recorder of the thread that lives longer hears it too.
class ScopedCreationRecorder {
 public:
  explicit ScopedCreationRecorder(CreationRecorder& recorder);
  ~ScopedCreationRecorder();
  ScopedCreationRecorder(const ScopedCreationRecorder&) = delete;
  ScopedCreationRecorder& operator=(const ScopedCreationRecorder&) = delete;

 private:
  friend void record_folder_created(const std::filesystem::path& folder);
  friend void record_file_written(const std::filesystem::path& file, bool replaced);
  friend void record_write_failed(const std::filesystem::path& path, const std::error_code& error);

// True when a recorder of the thread says that its writes are to stop.
bool writes_stopped();
  friend bool writes_stopped();

  CreationRecorder& recorder_;
  ScopedCreationRecorder* outer_;
};

// Tell the thread's recorders, when there are any.
void record_folder_created(const std::filesystem::path& folder);
void record_file_written(const std::filesystem::path& file, bool replaced);
void record_write_failed(const std::filesystem::path& path, const std::error_code& error);

// True when a recorder of the thread says that its writes are to stop.
bool writes_stopped();

// The setup window without its toolkit: what the window shows, which buttons
// work, what they do and how the installation's messages change it. The
// installation runs on a worker thread that reaches the window only through
// the message queue; everything else runs on the window's thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "setup/core/install.h"
#include "setup/core/install_stop.h"
#include "setup/core/user_prompt.h"
#include "setup/window_model/message_queue.h"

// The choices in the window's fields.
struct SetupFields {
  std::string cd;
  std::string dir;
  bool start_menu_shortcut = true;
  bool desktop_shortcut = true;
};

// What the window does after a button or its close box.
enum class WindowFate { stays_open, closes, ends_process };

struct SetupWindowServices {
  // Runs on the worker thread.
  std::function<bool(const SetupOptions&, const ProgressCallback&)> install;
  // Starts the installed game (program, working folder); false when it did not start.
  std::function<bool(const std::filesystem::path&, const std::filesystem::path&)> start_game;
  // Asks the installation on the worker thread to stop.
  std::function<void()> stop_install = request_install_stop;
};

// The file the image chooser starts on: the CD text, or nothing when the text
// names a folder.
std::string image_dialog_start_name(const std::string& cd_text);

class SetupWindowModel {
 public:
  // `prompt` shows the window's message boxes. While the model exists, every
  // line of the setup log is posted to the window.
  SetupWindowModel(const SetupOptions& defaults, UserPrompt& prompt, SetupWindowServices services);
  ~SetupWindowModel();
  SetupWindowModel(const SetupWindowModel&) = delete;
  SetupWindowModel& operator=(const SetupWindowModel&) = delete;

  // The fields as the window starts: the default texts and both boxes checked
  // (in the window the boxes decide; /nodesktop and /nostartmenu act only with /silent).
  SetupFields initial_fields() const;

  bool install_enabled() const { return !busy_; }
  std::string install_label() const { return installed_ ? "Play" : "Install"; }
  const std::string& close_label() const { return close_label_; }
  const std::string& status() const { return status_; }
  int progress_permille() const { return progress_; }
  // Every log line shown so far; the last one is selected.
  const std::vector<std::string>& log_lines() const { return log_lines_; }

  // Install starts an installation with the fields, after asking whether to
  // install into a game folder that is not an installation of ours; once
  // installed, Play starts the game and closes the window.
  WindowFate press_install(const SetupFields& fields);

  // Cancel or Close, and the window's close box. While an installation runs,
  // asks whether to stop it. Stopping waits until the installation has
  // stopped and removed what it wrote, tells the user the line that says
  // so, and ends the process.
  WindowFate request_close();

  // Sets what the queue calls after each post (see MessageQueue::set_wake).
  void set_wake(std::function<void()> wake) { queue_->set_wake(std::move(wake)); }

  // The exit code of setup once the window is closed: 1 when the last
  // installation failed, else 0.
  int exit_code() const { return last_failed_ ? 1 : 0; }

  // Applies the messages posted since the last call, in order. An
  // installation that succeeded with warnings in its log shows them in a
  // message box at its end.
  void take_messages();

 private:
  void start_installation(const SetupFields& fields, bool force);
  WindowFate start_game();
  void finish(bool installed);

  UserPrompt& prompt_;
  SetupWindowServices services_;
  std::shared_ptr<MessageQueue> queue_ = std::make_shared<MessageQueue>();
  SetupOptions options_;
  bool busy_ = false;
  bool installed_ = false;
  bool last_failed_ = false;
  std::string close_label_ = "Cancel";
  std::string status_ = "Ready. About 500 MB of free space is needed.";
  int progress_ = 0;
  std::vector<std::string> log_lines_;
  std::vector<std::string> warnings_;  // Of the running or last installation.
  std::thread worker_;
};

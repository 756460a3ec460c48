/*
 * Turns button presses and worker messages into the state the window shows. press_install checks
 * the fields and starts a worker thread; the worker posts log lines, progress and a final result
 * to the queue, and take_messages applies them until finish ends the busy state. The worker holds
 * its own copies and a share of the queue, so it touches no member of the model. busy_ stays true
 * until the result is taken, which keeps a second installation from starting.
 */
#include "setup/window_model/setup_window_model.h"

#include <string_view>
#include <type_traits>
#include <utility>

#include "setup/core/file_util.h"
#include "setup/core/install_layout.h"
#include "setup/core/setup_log.h"
#include "setup/window_model/progress_poster.h"

namespace {

constexpr const char* kCaption = "Velmora setup";
constexpr std::string_view kWarningPrefix = "WARNING: ";

}  // namespace

std::string image_dialog_start_name(const std::string& cd_text) {
  return is_dir(cd_text) ? std::string() : cd_text;
}

SetupWindowModel::SetupWindowModel(const SetupOptions& defaults, UserPrompt& prompt,
                                   SetupWindowServices services)
    : prompt_(prompt), services_(std::move(services)), options_(defaults) {
  setup_log_set_listener(
      [queue = queue_](std::string_view line) { queue->post(LogLineMessage{std::string(line)}); });
}

// Log and wake calls are cut off before the wait, so the worker cannot wake a window that is going
// away. The join is needed because destroying a joinable std::thread ends the program.
SetupWindowModel::~SetupWindowModel() {
  setup_log_set_listener({});
  queue_->set_wake({});
  if (worker_.joinable()) worker_.join();
}

SetupFields SetupWindowModel::initial_fields() const { return {options_.cd, options_.dir}; }

WindowFate SetupWindowModel::press_install(const SetupFields& fields) {
  // Tested first because the same button reads Play once installed.
  if (installed_) return start_game();
  if (busy_) return WindowFate::stays_open;
  if (fields.cd.empty() || fields.dir.empty()) {
    prompt_.tell(MessageKind::warning, kCaption, "Please choose the CD and the install folder.");
    return WindowFate::stays_open;
  }
  const std::filesystem::path folder = install_folder_path(fields.dir);
  const bool force = holds_foreign_game_folder(folder);
  if (force &&
      !prompt_.ask(kCaption, (folder / kGameFolderName).string() +
                                 " is not an installation of Velmora. Install into it anyway? "
                                 "Files in it with the names of the game's files are replaced; "
                                 "uninstalling removes only what setup wrote.")) {
    return WindowFate::stays_open;
  }
  start_installation(fields, force);
  return WindowFate::stays_open;
}

void SetupWindowModel::start_installation(const SetupFields& fields, bool force) {
  options_ = {fields.cd,    fields.dir, fields.desktop_shortcut, fields.start_menu_shortcut,
              force, ChoicesMadeIn::window};
  warnings_.clear();
  busy_ = true;
  close_label_ = "Cancel";
  status_ = "Installing...";
  progress_ = 0;
  // Assigning to a std::thread that is still joinable ends the program; the busy_ test and the
  // join in finish prevent that.
  worker_ = std::thread([queue = queue_, install = services_.install, options = options_] {
    ProgressPoster poster(*queue);
    // Passed by reference, so that one poster keeps its last_ over all calls.
    const bool installed = install(options, std::ref(poster));
    queue->post(ResultMessage{installed});
  });
}

WindowFate SetupWindowModel::start_game() {
  // Uses the folder that was installed into, not what the fields hold now.
  const std::filesystem::path folder = install_folder_path(options_.dir);
  const std::filesystem::path program = folder / kGameProgramName;
  if (services_.start_game(program, folder)) return WindowFate::closes;
  setup_log_failure("ERROR: cannot start %s", program.c_str());
  prompt_.tell(MessageKind::warning, kCaption, "Cannot start " + program.string());
  return WindowFate::stays_open;
}

WindowFate SetupWindowModel::request_close() {
  if (!busy_) return WindowFate::closes;
  if (!prompt_.ask(kCaption, "Stop the installation?")) return WindowFate::stays_open;
  // The installation may have ended while the question was open.
  take_messages();
  if (!busy_) return WindowFate::closes;
  // The worker posts its result before it ends, so after the join take_messages finds all that is
  // left, and finish runs.
  services_.stop_install();
  if (worker_.joinable()) worker_.join();
  take_messages();
  // Its last line says that it stopped and what it removed.
  if (!log_lines_.empty()) prompt_.tell(MessageKind::information, kCaption, log_lines_.back());
  return WindowFate::ends_process;
}

void SetupWindowModel::take_messages() {
  // take_all empties the queue in one step; what arrives while these messages are applied waits
  // for the next call.
  for (WindowMessage& message : queue_->take_all()) {
    std::visit(
        [this](auto& m) {
          using Message = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<Message, LogLineMessage>) {
            status_ = m.text;
            if (m.text.starts_with(kWarningPrefix)) warnings_.push_back(m.text);
            log_lines_.push_back(std::move(m.text));
          } else if constexpr (std::is_same_v<Message, ProgressMessage>) {
            progress_ = m.permille;
          } else {
            finish(m.installed);
          }
        },
        message);
  }
}

void SetupWindowModel::finish(bool installed) {
  // The result is the worker's last message, so this wait is short.
  if (worker_.joinable()) worker_.join();
  busy_ = false;
  installed_ = installed;
  last_failed_ = !installed;
  close_label_ = "Close";
  if (installed) {
    // The last progress posted may have been below 1000.
    progress_ = 1000;
    status_ = "Velmora is installed.";
    if (!warnings_.empty()) {
      std::string text;
      // The prefix is cut off and the rest joined: "WARNING: a" and "WARNING: b" show as a and b
      // on two lines.
      for (const std::string& warning : warnings_)
        text += (text.empty() ? "" : "\n") + warning.substr(kWarningPrefix.size());
      prompt_.tell(MessageKind::warning, kCaption, text);
    }
  } else {
    status_ = "The installation did not finish - see the messages below.";
  }
}

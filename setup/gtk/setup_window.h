// The setup window in GTK 3: the fields, buttons, progress bar and log pane
// over SetupWindowModel, which decides everything they show and do. The
// installation's messages are taken on the GTK main loop.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <memory>

#include "setup/gtk/gtk_prompt.h"
#include "setup/window_model/setup_window_model.h"

class SetupWindow {
 public:
  // Builds the window; GTK must be initialised.
  SetupWindow(const SetupOptions& defaults, SetupWindowServices services);
  ~SetupWindow();
  SetupWindow(const SetupWindow&) = delete;
  SetupWindow& operator=(const SetupWindow&) = delete;

  // Shows the window and runs the main loop until the window is closed; the
  // exit code its installations leave (SetupWindowModel::exit_code).
  int run();

  // The top-level window (its controls carry the names "install" and "close").
  GtkWidget* widget() const { return window_; }

 private:
  struct Link;  // Lets queued calls of the main loop outlive the window safely.

  GtkWidget* build_controls();
  void refresh();
  SetupFields fields() const;
  void follow(WindowFate fate);
  void choose_image();
  void choose_folder(GtkWidget* entry, const char* title);

  static void on_image(GtkButton*, gpointer self);
  static void on_cd_folder(GtkButton*, gpointer self);
  static void on_browse(GtkButton*, gpointer self);
  static void on_install(GtkButton*, gpointer self);
  static void on_close(GtkButton*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_messages(gpointer link);

  GtkWidget* window_;
  GtkPrompt prompt_;
  SetupWindowModel model_;
  std::shared_ptr<Link> link_;
  GtkWidget* cd_entry_ = nullptr;
  GtkWidget* dir_entry_ = nullptr;
  GtkWidget* start_menu_box_ = nullptr;
  GtkWidget* desktop_box_ = nullptr;
  GtkWidget* progress_bar_ = nullptr;
  GtkWidget* status_ = nullptr;
  GtkListStore* log_store_ = nullptr;
  GtkWidget* log_view_ = nullptr;
  GtkWidget* install_button_ = nullptr;
  GtkWidget* close_button_ = nullptr;
  std::size_t log_lines_shown_ = 0;
};

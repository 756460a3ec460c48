/*
 * Shows the state of a model in GTK widgets and passes the user's clicks back to it. A click on
 * Install or on the closing button calls the model, whose answer decides whether the window is
 * redrawn, is destroyed or ends the process. Messages take another path: the model's wake function
 * queues a call on the main loop, which has the model take them and then redraws. window_ becomes
 * null when the GTK window is destroyed, and code that can run after that must test it before
 * touching a widget.
 */
#include "setup/gtk/setup_window.h"

#include <cstdlib>
#include <string>
#include <utility>

// The window object owns the Link through link_, and queued calls hold only weak pointers to it.
// Once the object is gone their lock fails, so a late call never follows a dangling SetupWindow
// pointer.
struct SetupWindow::Link {
  SetupWindow* window;
};

namespace {

constexpr int kMargin = 16;
constexpr int kSpacing = 8;

GtkWidget* left_label(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  return label;
}

GtkWidget* entry_with(const std::string& text) {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  // Enter in the field presses the window's default button, which the constructor sets to Install.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  return entry;
}

GtkWidget* check_box(const char* text, bool checked) {
  GtkWidget* box = gtk_check_button_new_with_label(text);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), checked ? TRUE : FALSE);
  return box;
}

bool is_checked(GtkWidget* box) {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box)) != FALSE;
}

// G_CALLBACK casts the handler's type away, so the compiler does not check it: it must take the
// GtkButton and then the gpointer that carries self.
template <typename Handler>
GtkWidget* button(const char* text, Handler handler, SetupWindow* self) {
  GtkWidget* widget = gtk_button_new_with_label(text);
  g_signal_connect(widget, "clicked", G_CALLBACK(handler), self);
  return widget;
}

GtkFileFilter* file_filter(const char* name, std::initializer_list<const char*> patterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  for (const char* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
  return filter;
}

// Runs a native file chooser; the chosen path, or nothing when the user
// cancelled or chose something without a local path.
std::string run_chooser(GtkFileChooserNative* chooser) {
  std::string chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      chosen = path;
      g_free(path);
    }
  }
  // A native chooser is a plain object and not a widget, so it is released by dropping its
  // reference. Callers must not use the chooser after this call.
  g_object_unref(chooser);
  return chosen;
}

}  // namespace

// The members are initialised in the order of their declaration: prompt_ needs window_ as its
// parent, and model_ is handed prompt_.
SetupWindow::SetupWindow(const SetupOptions& defaults, SetupWindowServices services)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      prompt_(GTK_WINDOW(window_)),
      model_(defaults, prompt_, std::move(services)),
      link_(std::make_shared<Link>(Link{this})) {
  gtk_window_set_title(GTK_WINDOW(window_), "Velmora - Korvel Setup");
  gtk_window_set_default_size(GTK_WINDOW(window_), 630, 420);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_container_add(GTK_CONTAINER(window_), build_controls());
  // A button must be allowed to be the default before it is made so, and it exists only once
  // build_controls() has run.
  gtk_widget_set_can_default(install_button_, TRUE);
  gtk_window_set_default(GTK_WINDOW(window_), install_button_);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  // Touches no widget and only queues on_messages, which GLib allows from any thread. Each wake
  // allocates a weak pointer of its own, and the source's destroy function deletes it when the
  // source is removed, whether on_messages ran or not.
  model_.set_wake([link = std::weak_ptr<Link>(link_)] {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_messages, new std::weak_ptr<Link>(link),
                    [](gpointer data) { delete static_cast<std::weak_ptr<Link>*>(data); });
  });
  refresh();
}

// window_ is already null when the user closed the window. Otherwise destroying it here runs
// on_destroy while the members still exist.
SetupWindow::~SetupWindow() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

// Creates the widgets that fields() and refresh() use, so it must run before either. The
// containers own the widgets, and the member pointers are good only while the window lives. The
// numbers in each attach call are column, row, width and height: Browse starts at column 2 and
// spans two, below Image and Folder.
GtkWidget* SetupWindow::build_controls() {
  const SetupFields initial = model_.initial_fields();
  GtkWidget* grid = gtk_grid_new();
  gtk_container_set_border_width(GTK_CONTAINER(grid), kMargin);
  gtk_grid_set_row_spacing(GTK_GRID(grid), kSpacing);
  gtk_grid_set_column_spacing(GTK_GRID(grid), kSpacing);
  GtkGrid* g = GTK_GRID(grid);

  gtk_grid_attach(g,
                  left_label("Install Velmora as a native Linux game.\nYou need your Velmora CD "
                             "(the disc, an ISO / BIN+CUE image, or a copied folder)."),
                  0, 0, 4, 1);
  cd_entry_ = entry_with(initial.cd);
  gtk_grid_attach(g, left_label("CD:"), 0, 1, 1, 1);
  gtk_grid_attach(g, cd_entry_, 1, 1, 1, 1);
  gtk_grid_attach(g, button("Image...", on_image, this), 2, 1, 1, 1);
  gtk_grid_attach(g, button("Folder...", on_cd_folder, this), 3, 1, 1, 1);

  dir_entry_ = entry_with(initial.dir);
  gtk_grid_attach(g, left_label("Install to:"), 0, 2, 1, 1);
  gtk_grid_attach(g, dir_entry_, 1, 2, 1, 1);
  gtk_grid_attach(g, button("Browse...", on_browse, this), 2, 2, 2, 1);

  GtkWidget* boxes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kMargin);
  start_menu_box_ = check_box("Start menu shortcut", initial.start_menu_shortcut);
  desktop_box_ = check_box("Desktop shortcut", initial.desktop_shortcut);
  gtk_box_pack_start(GTK_BOX(boxes), start_menu_box_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(boxes), desktop_box_, FALSE, FALSE, 0);
  gtk_grid_attach(g, boxes, 0, 3, 4, 1);

  progress_bar_ = gtk_progress_bar_new();
  gtk_grid_attach(g, progress_bar_, 0, 4, 4, 1);
  status_ = left_label("");
  gtk_label_set_ellipsize(GTK_LABEL(status_), PANGO_ELLIPSIZE_END);
  gtk_grid_attach(g, status_, 0, 5, 4, 1);

  // One text column, number 0, which the cell renderer's "text" attribute reads.
  log_store_ = gtk_list_store_new(1, G_TYPE_STRING);
  log_view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(log_store_));
  g_object_unref(log_store_);  // The view holds it.
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(log_view_), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(log_view_), -1, "",
                                              gtk_cell_renderer_text_new(), "text", 0, nullptr);
  GtkWidget* log_pane = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(log_pane), GTK_SHADOW_IN);
  gtk_widget_set_size_request(log_pane, -1, 110);
  gtk_widget_set_vexpand(log_pane, TRUE);
  gtk_container_add(GTK_CONTAINER(log_pane), log_view_);
  gtk_grid_attach(g, log_pane, 0, 6, 4, 1);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), kSpacing);
  install_button_ = button("Install", on_install, this);
  close_button_ = button("Cancel", on_close, this);
  gtk_widget_set_name(install_button_, "install");
  gtk_widget_set_name(close_button_, "close");
  gtk_container_add(GTK_CONTAINER(buttons), install_button_);
  gtk_container_add(GTK_CONTAINER(buttons), close_button_);
  gtk_grid_attach(g, buttons, 0, 7, 4, 1);
  return grid;
}

// gtk_main() returns after on_destroy has quit the loop. The model is a member and outlives the
// widgets, so its exit code can still be read.
int SetupWindow::run() {
  gtk_widget_show_all(window_);
  gtk_main();
  return model_.exit_code();
}

SetupFields SetupWindow::fields() const {
  return {gtk_entry_get_text(GTK_ENTRY(cd_entry_)), gtk_entry_get_text(GTK_ENTRY(dir_entry_)),
          is_checked(start_menu_box_), is_checked(desktop_box_)};
}

// Copies the model's state to the widgets but leaves the entries and check boxes alone, so what
// the user typed stays.
void SetupWindow::refresh() {
  gtk_button_set_label(GTK_BUTTON(install_button_), model_.install_label().c_str());
  gtk_widget_set_sensitive(install_button_, model_.install_enabled() ? TRUE : FALSE);
  gtk_button_set_label(GTK_BUTTON(close_button_), model_.close_label().c_str());
  gtk_label_set_text(GTK_LABEL(status_), model_.status().c_str());
  // Dividing by 1000.0 keeps the fraction: 250 gives 0.25.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_),
                                model_.progress_permille() / 1000.0);

  const std::vector<std::string>& lines = model_.log_lines();
  if (log_lines_shown_ == lines.size()) return;
  GtkTreeIter last;
  for (; log_lines_shown_ < lines.size(); ++log_lines_shown_) {
    gtk_list_store_insert_with_values(log_store_, &last, -1, 0, lines[log_lines_shown_].c_str(),
                                      -1);
  }
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(log_view_)), &last);
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(log_store_), &last);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(log_view_), path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
}

void SetupWindow::follow(WindowFate fate) {
  switch (fate) {
    case WindowFate::stays_open:
      refresh();
      return;
    case WindowFate::closes:
      // No refresh may follow, because the widgets are gone after this call.
      gtk_widget_destroy(window_);
      return;
    case WindowFate::ends_process:
      // The stopped installation has removed what it wrote and said so.
      std::_Exit(1);
  }
}

void SetupWindow::choose_image() {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      "Velmora CD", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  // The patterns are given in both cases because matching can depend on case.
  gtk_file_chooser_add_filter(files,
                              file_filter("CD images (*.iso;*.cue;*.bin)",
                                          {"*.iso", "*.cue", "*.bin", "*.ISO", "*.CUE", "*.BIN"}));
  gtk_file_chooser_add_filter(files, file_filter("All files", {"*"}));
  const std::string start = image_dialog_start_name(gtk_entry_get_text(GTK_ENTRY(cd_entry_)));
  // With no start name the chooser opens at a place of its own choice.
  if (!start.empty()) gtk_file_chooser_set_filename(files, start.c_str());
  const std::string chosen = run_chooser(chooser);
  if (!chosen.empty()) gtk_entry_set_text(GTK_ENTRY(cd_entry_), chosen.c_str());
}

void SetupWindow::choose_folder(GtkWidget* entry, const char* title) {
  const std::string chosen = run_chooser(gtk_file_chooser_native_new(
      title, GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
  if (!chosen.empty()) gtk_entry_set_text(GTK_ENTRY(entry), chosen.c_str());
}

void SetupWindow::on_image(GtkButton*, gpointer self) {
  static_cast<SetupWindow*>(self)->choose_image();
}

void SetupWindow::on_cd_folder(GtkButton*, gpointer self) {
  SetupWindow* window = static_cast<SetupWindow*>(self);
  window->choose_folder(window->cd_entry_, "Velmora CD (drive or folder)");
}

void SetupWindow::on_browse(GtkButton*, gpointer self) {
  SetupWindow* window = static_cast<SetupWindow*>(self);
  window->choose_folder(window->dir_entry_, "Install folder");
}

void SetupWindow::on_install(GtkButton*, gpointer self) {
  SetupWindow* window = static_cast<SetupWindow*>(self);
  window->follow(window->model_.press_install(window->fields()));
}

void SetupWindow::on_close(GtkButton*, gpointer self) {
  SetupWindow* window = static_cast<SetupWindow*>(self);
  window->follow(window->model_.request_close());
}

gboolean SetupWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  on_close(nullptr, self);
  // TRUE also keeps GTK from destroying the window by default when the model wants it to stay
  // open.
  return TRUE;  // follow() has destroyed the window when it closes.
}

// Runs for every way the window can go. Quitting is only valid inside a running main loop, and a
// window destroyed without run() has none.
void SetupWindow::on_destroy(GtkWidget*, gpointer self) {
  static_cast<SetupWindow*>(self)->window_ = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

gboolean SetupWindow::on_messages(gpointer link) {
  const std::shared_ptr<Link> alive = static_cast<std::weak_ptr<Link>*>(link)->lock();
  // Two tests are needed: the object may be gone, or it may still exist after its GTK window was
  // destroyed.
  if (alive && alive->window->window_ != nullptr) {
    alive->window->model_.take_messages();
    alive->window->refresh();
  }
  return G_SOURCE_REMOVE;
}

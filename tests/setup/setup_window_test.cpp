// The GTK window on a real display: it comes up, runs an installation through
// the main loop and closes. Skipped where no display can be opened.
#include "setup/gtk/setup_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

GtkWidget* find_named(GtkWidget* widget, const char* name) {
  if (std::string(gtk_widget_get_name(widget)) == name) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
    found = find_named(static_cast<GtkWidget*>(child->data), name);
  g_list_free(children);
  return found;
}

std::string label_of(GtkWidget* button) { return gtk_button_get_label(GTK_BUTTON(button)); }

// Drives the shown window: presses Install once it is up, then Close once the
// installation has ended (Cancel has become Close).
struct Driver {
  GtkWidget* window;
  GtkWidget* install;
  GtkWidget* close;
  bool pressed_install = false;
  std::string install_label_at_end{};
  bool gave_up = false;

  static gboolean step(gpointer self) {
    Driver& driver = *static_cast<Driver*>(self);
    if (!driver.pressed_install) {
      if (!gtk_widget_get_mapped(driver.install)) return G_SOURCE_CONTINUE;
      driver.pressed_install = true;
      gtk_button_clicked(GTK_BUTTON(driver.install));
    } else if (label_of(driver.close) == "Close") {
      driver.install_label_at_end = label_of(driver.install);
      gtk_button_clicked(GTK_BUTTON(driver.close));
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }

  static gboolean give_up(gpointer self) {
    Driver& driver = *static_cast<Driver*>(self);
    driver.gave_up = true;
    gtk_widget_destroy(driver.window);
    return G_SOURCE_REMOVE;
  }
};

}  // namespace

// The window's result is setup's exit code: 1 when its installation failed.
TEST(SetupWindow, ComesUpInstallsThroughTheMainLoopAndClosesWithTheInstallationsExitCode) {
  setenv("NO_AT_BRIDGE", "1", 1);  // No accessibility bus to talk to here.
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display can be opened";
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "installed" : "failed");
    std::vector<SetupOptions> installs;
    SetupWindow window(
        {"/media/disc", "/games/v", true, true},
        {[&](const SetupOptions& options, const ProgressCallback& progress) {
           installs.push_back(options);
           progress(1, 2);
           return succeeds;
         },
         [](const std::filesystem::path&, const std::filesystem::path&) { return false; }});
    Driver driver{window.widget(), find_named(window.widget(), "install"),
                  find_named(window.widget(), "close")};
    ASSERT_NE(driver.install, nullptr);
    ASSERT_NE(driver.close, nullptr);
    const guint steps = g_timeout_add(10, Driver::step, &driver);
    const guint deadline = g_timeout_add_seconds(30, Driver::give_up, &driver);

    const int exit_code = window.run();
    if (!driver.gave_up) g_source_remove(deadline);
    if (driver.install_label_at_end.empty()) g_source_remove(steps);
    EXPECT_EQ(driver.install_label_at_end, succeeds ? "Play" : "Install");
    EXPECT_EQ(exit_code, succeeds ? 0 : 1);
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_EQ(installs[0].dir, "/games/v");
  }
}

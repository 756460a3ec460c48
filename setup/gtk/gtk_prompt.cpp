/*
 * Shows each question or message in a dialog of its own and blocks until the user answers it.
 */
#include "setup/gtk/gtk_prompt.h"

#include <string>

namespace {

// Runs one message dialog; its response.
int run_message_dialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                       std::string_view caption, std::string_view text) {
  // The text goes through "%s" so that a percent sign in it is not taken as a format. The
  // std::string copies supply the ending null that a string_view need not have.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons,
      "%s", std::string(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(caption).c_str());
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response;
}

}  // namespace

// Closing the dialog without an answer gives another response than Yes, so it counts as No.
bool GtkPrompt::ask(std::string_view caption, std::string_view question) {
  return run_message_dialog(parent_, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, caption, question) ==
         GTK_RESPONSE_YES;
}

void GtkPrompt::tell(MessageKind kind, std::string_view caption, std::string_view message) {
  run_message_dialog(parent_, kind == MessageKind::warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO,
                     GTK_BUTTONS_OK, caption, message);
}

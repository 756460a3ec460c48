/*
 * Looks the installation up first and goes no further without one; both ways in then end in
 * remove_and_tell. They differ in the question asked in between and share the refusal, which is
 * logged as well as shown.
 */
#include "setup/core/uninstall_stages.h"

#include <optional>
#include <string>

#include "setup/core/setup_log.h"
#include "setup/core/uninstall.h"

namespace {

constexpr const char* kCaption = "Velmora uninstall";

std::optional<Installation> installation_or_refusal(const std::filesystem::path& folder,
                                                    UserPrompt& prompt) {
  std::optional<Installation> installation = find_installation(folder);
  if (!installation) {
    const std::string refusal = "No installation found in " + folder.string();
    setup_log("%s", refusal.c_str());
    prompt.tell(MessageKind::warning, kCaption, refusal);
  }
  return installation;
}

int remove_and_tell(const Installation& installation, UserPrompt& prompt) {
  // Entries that had to stay change neither the message nor the exit code; do_uninstall only logs
  // them.
  do_uninstall(installation);
  prompt.tell(MessageKind::information, kCaption, "Velmora has been removed.");
  return 0;
}

}  // namespace

int uninstall_after_asking(const std::filesystem::path& folder, UserPrompt& prompt) {
  const std::optional<Installation> installation = installation_or_refusal(folder, prompt);
  if (!installation) return 1;
  // Asked only once an installation is found; No leaves everything in place and counts as success.
  if (!prompt.ask(kCaption, "Remove Velmora (Korvel) and its saved games?")) return 0;
  return remove_and_tell(*installation, prompt);
}

int uninstall_at_once(const std::filesystem::path& folder, UserPrompt& prompt) {
  const std::optional<Installation> installation = installation_or_refusal(folder, prompt);
  return installation ? remove_and_tell(*installation, prompt) : 1;
}

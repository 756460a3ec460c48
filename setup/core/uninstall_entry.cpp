#include "setup/core/uninstall_entry.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "setup/core/file_util.h"
#include "setup/core/install_layout.h"
#include "setup/platform/key_file.h"
#include "setup/platform/xdg_dirs.h"

namespace {

constexpr const char* kKey = "Velmora_Korvel";
constexpr std::uint64_t kInstallExtraBytes = 20u << 20;

}  // namespace

std::filesystem::path uninstall_entry_path() {
  return xdg_data_home() / "uninstall" / (std::string(kKey) + ".ini");
}

std::string uninstall_entry_text(const std::filesystem::path& install_folder,
                                 std::uint64_t disc_bytes) {
  const std::string uninstaller = (install_folder / kUninstallerName).string();
  return key_file_text(kKey,
                       {{"DisplayName", "Velmora (Korvel)"},
                        {"UninstallString", "\"" + uninstaller + "\" /uninstall"},
                        {"DisplayIcon", (install_folder / kGameProgramName).string()},
                        {"InstallLocation", install_folder.string()},
                        {"Publisher", "Korvel port (fan project)"},
                        {"EstimatedSize", std::to_string((disc_bytes + kInstallExtraBytes) >> 10)},
                        {"NoModify", "1"},
                        {"NoRepair", "1"}});
}

bool write_uninstall_entry(const std::filesystem::path& install_folder, std::uint64_t disc_bytes) {
  const std::string text = uninstall_entry_text(install_folder, disc_bytes);
  return write_file(uninstall_entry_path(),
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::filesystem::path> recorded_install_location() {
  const std::optional<std::vector<std::uint8_t>> bytes = read_file(uninstall_entry_path());
  if (!bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const std::optional<std::string> location = key_file_value(text, kKey, "InstallLocation");
  if (!location || !std::filesystem::path(*location).is_absolute()) return std::nullopt;
  return std::filesystem::path(*location);
}

void remove_uninstall_entry() {
  const std::filesystem::path entry = uninstall_entry_path();
  std::error_code error;
  std::filesystem::remove(entry, error);
  remove_empty_folder(entry.parent_path());
}

#include "setup/core/uninstall_entry.h"

#include "setup/core/file_util.h"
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
  const std::string uninstaller = (install_folder / "uninstall").string();
  return key_file_text(kKey,
                       {{"DisplayName", "Velmora (Korvel)"},
                        {"UninstallString", "\"" + uninstaller + "\" /uninstall"},
                        {"DisplayIcon", (install_folder / "merix").string()},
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

#include "tools/synthetic_install/install_data.h"

#include <stdexcept>

void InstallFiles::add(const std::string& path, std::vector<std::uint8_t> bytes) {
  if (!files.emplace(path, std::move(bytes)).second)
    throw std::logic_error("two files of the install at " + path);
}

void InstallFiles::add(const std::string& path, const std::string& text) {
  add(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void lay_out_install(InstallFiles& files) {
  lay_out_startup(files);
  lay_out_settings(files);
}

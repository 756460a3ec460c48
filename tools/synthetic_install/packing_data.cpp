// How the archive packs its members: the install's archiver deflates each
// member, and for the hub's picture, as an archiver does with bytes it
// cannot pack smaller, writes the deflate stream as stored blocks (their
// bytes as they are, behind a length and its complement).
#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/synthetic_install/install_data.h"

namespace {

constexpr int kStoredBlocksLevel = 0;
constexpr const char* kStoredBlocksMember = "HUB.SPR";

}  // namespace

void lay_out_archive_packing(InstallFiles& files) {
  const auto member =
      std::find_if(files.resources.begin(), files.resources.end(),
                   [](const ArchiveMember& m) { return m.name == kStoredBlocksMember; });
  if (member == files.resources.end())
    throw std::logic_error(std::string("no resource ") + kStoredBlocksMember + " to store");
  member->level = kStoredBlocksLevel;
}

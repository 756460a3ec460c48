/*
 * Collects a tree of folders and files, then writes it out as an ISO9660 image. The adding calls
 * only grow the tree; build() works in two passes, first giving each node its extent and size,
 * then writing records that refer to them. Both passes must place directory records by the same
 * rule, or the sizes no longer fit. The free functions read and patch fields of a finished image.
 */
#include "tests/setup/support/iso_builder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

constexpr std::size_t kSector = 2048;

// A record is 33 fixed bytes and the identifier, padded to an even length: README.TXT;1 has 12
// characters and takes 46 bytes, a one-byte identifier takes 34.
std::size_t record_length(std::size_t identifier_length) {
  return 33 + identifier_length + (identifier_length % 2 == 0 ? 1 : 0);
}

}  // namespace

struct IsoBuilder::Node {
  std::string identifier;
  bool is_dir = false;
  Bytes data;
  std::vector<std::unique_ptr<Node>> children;
  // Sector number and byte size, set by build() before it writes the first record; zero until
  // then.
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
};

IsoBuilder::IsoBuilder() : root_(std::make_unique<Node>()) { root_->is_dir = true; }
IsoBuilder::~IsoBuilder() = default;

// Walks down from the root and creates the folders that are missing. Empty parts are skipped, so
// "A//B" equals "A/B" and an empty path gives the root.
IsoBuilder::Node& IsoBuilder::folder_node(std::string_view path) {
  Node* node = root_.get();
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string name(path.substr(start, end - start));
    // Moves on before the empty-part check; otherwise the continue below would loop forever.
    start = end + 1;
    if (name.empty()) continue;
    auto it = std::find_if(node->children.begin(), node->children.end(), [&](const auto& child) {
      return child->is_dir && child->identifier == name;
    });
    if (it == node->children.end()) {
      auto child = std::make_unique<Node>();
      child->identifier = name;
      child->is_dir = true;
      node->children.push_back(std::move(child));
      it = std::prev(node->children.end());
    }
    node = it->get();
  }
  return *node;
}

IsoBuilder& IsoBuilder::dir(std::string_view path) {
  folder_node(path);
  return *this;
}

IsoBuilder& IsoBuilder::file(std::string_view path, Bytes data) {
  const std::size_t slash = path.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return file_with_identifier(folder, std::string(name) + ";1", std::move(data));
}

IsoBuilder& IsoBuilder::file_with_identifier(std::string_view folder, std::string identifier,
                                             Bytes data) {
  auto child = std::make_unique<Node>();
  child->identifier = std::move(identifier);
  child->data = std::move(data);
  // Names are not checked for duplicates: adding the same one twice gives two records.
  folder_node(folder).children.push_back(std::move(child));
  return *this;
}

Bytes IsoBuilder::build() const {
  // Lay out the directories from sector 18 (after the primary descriptor and the
  // terminator), then the files.
  std::vector<Node*> directories;
  std::vector<Node*> files;
  // A folder is listed before its subfolders, so the root gets sector 18.
  std::function<void(Node&)> collect = [&](Node& node) {
    directories.push_back(&node);
    for (auto& child : node.children) {
      if (child->is_dir) {
        collect(*child);
      } else {
        files.push_back(child.get());
      }
    }
  };
  collect(*root_);
  std::uint32_t next = 18;
  for (Node* directory : directories) {
    // Starts with the records for the folder itself and its parent, 34 bytes each.
    std::size_t used = 2 * record_length(1);
    std::size_t bytes = 0;
    for (const auto& child : directory->children) {
      const std::size_t length = record_length(child->identifier.size());
      // A record may not cross a sector border. After the first 68 bytes, 43 records of 46 bytes
      // reach 2046, so the next one opens a second sector and the directory's size becomes 4096.
      if (used + length > kSector) {
        bytes += kSector;
        used = 0;
      }
      used += length;
    }
    directory->size = static_cast<std::uint32_t>(bytes + kSector);
    directory->extent = next;
    next += directory->size / kSector;
  }
  for (Node* file : files) {
    file->extent = next;
    file->size = static_cast<std::uint32_t>(file->data.size());
    // Rounds up to whole sectors: 2049 bytes take two. An empty file takes none and shares its
    // extent with whatever follows.
    next += static_cast<std::uint32_t>((file->data.size() + kSector - 1) / kSector);
  }

  // Starts zeroed, so fields left unset, padding and the unused ends of sectors read as zero.
  Bytes image(static_cast<std::size_t>(next) * kSector);
  const auto put_record = [&](std::size_t at, const Node& node, std::string_view identifier) {
    const std::size_t length = record_length(identifier.size());
    // The length has to fit one byte, which limits identifiers to 221 characters.
    image[at] = static_cast<std::uint8_t>(length);
    put_both_endian32(image, at + 2, node.extent);
    put_both_endian32(image, at + 10, node.size);
    image[at + 25] = node.is_dir ? 2 : 0;
    image[at + 28] = 1;
    image[at + 31] = 1;
    image[at + 32] = static_cast<std::uint8_t>(identifier.size());
    std::memcpy(&image[at + 33], identifier.data(), identifier.size());
    return length;
  };

  std::uint8_t* descriptor = &image[16 * kSector];
  descriptor[0] = 1;
  std::memcpy(descriptor + 1, "CD001", 5);
  descriptor[6] = 1;
  // The volume's size in sectors, which is known only now that the files have been laid out.
  put_both_endian32(image, 16 * kSector + 80, next);
  // The explicit length matters: without it the view would end at the zero byte and be empty.
  put_record(16 * kSector + 156, *root_, std::string_view("\0", 1));
  image[17 * kSector] = 255;
  std::memcpy(&image[17 * kSector + 1], "CD001", 5);

  std::function<void(const Node&, const Node&)> write_directory = [&](const Node& node,
                                                                      const Node& parent) {
    std::size_t at = static_cast<std::size_t>(node.extent) * kSector;
    const std::size_t end = at + node.size;
    at += put_record(at, node, std::string_view("\0", 1));
    at += put_record(at, parent, std::string_view("\1", 1));
    for (const auto& child : node.children) {
      const std::size_t length = record_length(child->identifier.size());
      // Repeats the layout pass's rule by skipping to the next sector when the record would not
      // fit in this one.
      if (at % kSector + length > kSector) at = (at / kSector + 1) * kSector;
      if (at + length > end) throw std::logic_error("directory layout");
      at += put_record(at, *child, child->identifier);
      if (child->is_dir) write_directory(*child, node);
    }
  };
  // The root counts as its own parent.
  write_directory(*root_, *root_);
  for (const Node* file : files) {
    std::copy(file->data.begin(), file->data.end(),
              image.begin() + static_cast<std::ptrdiff_t>(file->extent * kSector));
  }
  return image;
}

// Writes eight bytes, low byte first and then high byte first: 18 becomes 12 00 00 00 00 00 00 12
// in hex.
void put_both_endian32(Bytes& image, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    image[at + 7 - static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// Reads the little-endian half only, so a test that patches just the other half sees no change
// here.
std::uint32_t record_extent(const Bytes& image, std::size_t record) {
  return static_cast<std::uint32_t>(image[record + 2] | image[record + 3] << 8 |
                                    image[record + 4] << 16 | image[record + 5] << 24);
}

// Tries each byte offset from sector 18 on, past the root record in the descriptor. Directories
// precede file data, so a real record is met before any lookalike in a file. Throws when nothing
// matches.
std::size_t find_record(const Bytes& image, std::string_view identifier) {
  for (std::size_t at = 18 * kSector; at + 33 + identifier.size() <= image.size(); ++at) {
    if (image[at + 32] == identifier.size() && image[at] == record_length(identifier.size()) &&
        std::memcmp(&image[at + 33], identifier.data(), identifier.size()) == 0) {
      return at;
    }
  }
  throw std::logic_error("no record " + std::string(identifier));
}

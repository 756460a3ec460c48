// Builds small ISO9660 images in memory: the volume descriptors at sector 16,
// then the directories, then the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/setup/support/temp_folder.h"

class IsoBuilder {
 public:
  IsoBuilder();
  ~IsoBuilder();

  // Adds a file at a '/'-separated path, with its folders; the identifier is
  // recorded as NAME;1.
  IsoBuilder& file(std::string_view path, Bytes data);
  // Adds a file whose last identifier is recorded exactly as given.
  IsoBuilder& file_with_identifier(std::string_view folder, std::string identifier, Bytes data);
  IsoBuilder& dir(std::string_view path);

  Bytes build() const;

 private:
  struct Node;
  Node& folder_node(std::string_view path);
  std::unique_ptr<Node> root_;
};

// The byte offset in the image of the first directory record with this identifier.
std::size_t find_record(const Bytes& image, std::string_view identifier);

void put_both_endian32(Bytes& image, std::size_t at, std::uint32_t value);
std::uint32_t record_extent(const Bytes& image, std::size_t record);

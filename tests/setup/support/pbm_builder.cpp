/*
 * Builds an IFF file of type PBM in memory: the chunks are gathered in a form first, because the
 * outer FORM header needs their total size. Palette and body go in as given; packed only sets the
 * header's flag.
 */
#include "tests/setup/support/pbm_builder.h"

#include <cstdint>

namespace {

void put_pbm_be(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_pbm_chunk(Bytes& out, const char* id, const Bytes& data) {
  out.insert(out.end(), id, id + 4);
  put_pbm_be(out, static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  // Chunks start at even offsets. The pad byte is not counted in the chunk's own size, but is in
  // FORM's: a 3-byte body records 3 and occupies 12.
  if (data.size() % 2 != 0) out.push_back(0);
}

}  // namespace

Bytes pbm(int width, int height, const Bytes& palette, const Bytes& body, bool packed) {
  Bytes header(20, 0);
  header[0] = static_cast<std::uint8_t>(width >> 8);
  header[1] = static_cast<std::uint8_t>(width);
  header[2] = static_cast<std::uint8_t>(height >> 8);
  header[3] = static_cast<std::uint8_t>(height);
  header[10] = packed ? 1 : 0;
  Bytes form = {'P', 'B', 'M', ' '};
  put_pbm_chunk(form, "BMHD", header);
  put_pbm_chunk(form, "CMAP", palette);
  put_pbm_chunk(form, "BODY", body);
  Bytes file = {'F', 'O', 'R', 'M'};
  put_pbm_be(file, static_cast<std::uint32_t>(form.size()), 4);
  file.insert(file.end(), form.begin(), form.end());
  return file;
}

/*
 * Writes and reads a short text header followed by the raw pixels.
 */
#include "tests/support/pgm_images.h"

#include <fstream>

// The image must hold width * height bytes; with fewer, read_pgm returns an empty image.
void write_pgm(const std::string& path, const GreyImage& image, std::int32_t width,
               std::int32_t height) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
}

GreyImage read_pgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  std::int32_t width = 0, height = 0, levels = 0;
  in >> magic >> width >> height >> levels;
  // Takes the single newline after the level count, which would otherwise be read as the first
  // pixel.
  in.get();
  GreyImage image(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  if (magic != "P5" || !in) return {};
  return image;
}

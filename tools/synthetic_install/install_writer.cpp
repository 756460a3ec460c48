/*
 * Writes a whole install to disk. The areas and the variant's additions work on one guest image
 * and one set of files in memory, and only when the archive is packed and added to that set are
 * the executable and then the files written. An exception during the layout therefore leaves the
 * folder as it was.
 */
#include "tools/synthetic_install/install_writer.h"

#include <fstream>
#include <stdexcept>

#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays failed through the write, so this one test reports both
  // cases.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void write_synthetic_install(const std::filesystem::path& folder, const InstallVariant& variant) {
  // is_empty throws for a missing path, so exists is asked first.
  if (std::filesystem::exists(folder) && !std::filesystem::is_empty(folder))
    throw std::runtime_error(folder.string() +
                             " is not empty: the synthetic install goes into a new or empty folder");
  open_guest_image();
  InstallFiles files;
  lay_out_install(files, variant);
  if (variant.debug) set_debug_flag();
  if (variant.space_controls) lay_out_space_controls();
  if (variant.space_visit || variant.space_controls || variant.space_fight || variant.space_transfer)
    lay_out_clock_bound_space();
  // The fight keeps the ships' power as the common install has it: its
  // player's program and launchers are its own.
  if (variant.space_controls && !variant.space_fight) lay_out_controls_ships(files);
  if (variant.drawing) lay_out_drawing_variant(files);
  if (variant.span_routing)
    lay_out_span_routing_variant(files, variant.walked_blended_fog ? BlendedFogRow::walked : BlendedFogRow::fixed);
  if (variant.space_fight) lay_out_space_fight(files);
  if (variant.space_transfer) lay_out_space_transfer(files);
  if (variant.voices) lay_out_talk_history(files);
  // Follows every variant step, since those may still add or change archive members.
  pack_archive(files);
  write_file(folder / "hd" / "MERIX.OVL", build_le_image(guest_image_executable()).bytes);
  for (const auto& [name, bytes] : files.files) write_file(folder / name, bytes);
}

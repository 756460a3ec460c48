// Writes the synthetic install:
//   merix_synthetic_install [--debug] [--space-visit] [--space-controls] [--party-items]
//                           [--drawing] [--span-routing] [--walked-blended-fog] [--space-fight]
//                           [--space-transfer] [--voices] [--yard-scripts] [--world-story]
//                           <folder>
//   merix_synthetic_install --help
// makes <folder>/hd and <folder>/cd as the installer lays them out, with
// made-up content that the real game runs on; with --debug the game's debug
// flag is set at load, so that its debug monitor sets up on a machine with a
// monochrome adapter (MX_MONOCHROME); with --space-visit the space scene
// moves on the game's clock: the mode-7 panels stay locked while an
// opponent is near, and every shot steers from its launch (--space-controls
// and --space-fight imply it); with --space-controls the mode-7
// panels show every view's controls, the ships' generators run on their
// constants, the player's ship's faces have damage pictures and its program
// fills the display slots; with --party-items the party screen offers items
// to choose, six of which the yard's preset party carries; with --drawing
// the picture blits clip to the screen, the player's ship's hull is
// translucent, the ships' picture object's model carries a drawing script
// and the world screen's titles are of an eight-bit font; with
// --span-routing the 3D engine's data routes the faces of a scene without fog
// to the span routines that look the fog row up too and moves the projected
// points up and to the left, over the screen's left and top edges, and with
// --walked-blended-fog besides it routes them the other way round, to the
// routines that walk the fog row in the blended span groups and keep it
// fixed in the opaque ones; with --space-fight the space visit is a fight that the player's ship loses;
// with --space-transfer a buoy ahead of the player's ship carries it, after
// a movie, to a point beside itself (the scene moves on the game's clock);
// with --voices the loading banner starts a sound stream and plays a voice,
// the hub has a talk history hot spot and the movie catalogue lists a movie
// the disc does not hold; with
// --yard-scripts the yard's lamp, used, plays a movie in place and moves,
// puts down, hides and withdraws the yard's things by script, and, looked
// at, runs the game's numbered commands; with --world-story the hub rolls
// the sightings of the start's cell as it finds the ship there, and the
// arrival at the planet sends out the harbour's order, which the world
// screen takes in as the ship's destination on its next visit.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "tools/synthetic_install/install_writer.h"

namespace {

// The options, each the flag of the install's variant that it sets.
struct VariantOption {
  const char* name;
  bool InstallVariant::*flag;
};
constexpr VariantOption kVariantOptions[] = {
    {"--debug", &InstallVariant::debug},
    {"--space-visit", &InstallVariant::space_visit},
    {"--space-controls", &InstallVariant::space_controls},
    {"--party-items", &InstallVariant::party_items},
    {"--drawing", &InstallVariant::drawing},
    {"--span-routing", &InstallVariant::span_routing},
    {"--walked-blended-fog", &InstallVariant::walked_blended_fog},
    {"--space-fight", &InstallVariant::space_fight},
    {"--space-transfer", &InstallVariant::space_transfer},
    {"--voices", &InstallVariant::voices},
    {"--yard-scripts", &InstallVariant::yard_scripts},
    {"--world-story", &InstallVariant::world_story},
};

// Sets the flag that `argument` names; false when it names none.
bool take_option(const char* argument, InstallVariant& variant) {
  for (const VariantOption& option : kVariantOptions) {
    if (std::strcmp(argument, option.name) != 0) continue;
    variant.*option.flag = true;
    return true;
  }
  return false;
}

void print_usage(std::FILE* to, const char* program) {
  std::fprintf(to, "usage: %s", program);
  for (const VariantOption& option : kVariantOptions) std::fprintf(to, " [%s]", option.name);
  std::fprintf(to, " <folder>\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_usage(stdout, argv[0]);
    return 0;
  }
  InstallVariant variant;
  int arg = 1;
  while (arg < argc - 1 && take_option(argv[arg], variant)) ++arg;
  if (arg != argc - 1 || argv[arg][0] == '-') {
    print_usage(stderr, argv[0]);
    return 2;
  }
  try {
    write_synthetic_install(argv[arg], variant);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}

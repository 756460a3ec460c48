// The span routing variant of the install (the generator's --span-routing):
// an executable whose 3D engine data draws a scene through span routines
// that the common install's data never chooses.
//
// - Its span and left-edge tables are the second routing or the third
//   (poke_fog_row_span_routing): the faces of a scene without fog go to the
//   span kinds that look their colour up in the fog row as well, and the
//   left edges step the fog with the light and the texture.
// - The `EdgeRecord` starts with both fog rows on the fog table's first
//   row, which leaves every colour as it is: the fogless scene never sets
//   up a fog row, so those kinds look the same colours up as the first
//   routing's kinds draw.
// - Every projecting routine adds -1.5 before it truncates a point's screen
//   column and row toward zero, where the common install adds 0.5: the
//   picture moves two pixels up and to the left, and the corners within
//   half a pixel of the view's left or top plane, and those that the
//   clipper makes on those planes, land a pixel beyond the view's edge: the
//   polygons are cut again at the screen's left and top edges.
// - The heavy starts at the top left corner of the player's view, its hull
//   over the view's left and top planes.
#include "game/render3d/clip_volume.h"
#include "game/render3d/colour_tables.h"
#include "game/render3d/span_state.h"
#include "tests/game/support/span_routing.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr double kTruncatingRounding = -1.5;

// The heavy, up and to the left ahead of the player's ship (the scene's
// tenths: +x to the view's left, -z up).
constexpr SpaceSceneObject kCornerHeavy = {0x100103, "heavy", 38, -75, -26};

}  // namespace

void lay_out_span_routing_variant(InstallFiles& files, BlendedFogRow blended_fog_row) {
  files.resource(space_object_name(kCornerHeavy.id)) = space_object_description(kCornerHeavy);
  poke_fog_row_span_routing(blended_fog_row);
  kEdgeRecord.fog().row().set(kFogTable);
  kEdgeRecord.fog().row_of_m().set(kFogTable);
  for (const ProjectionConstants& constants :
       {kClassifyProjection, kNearFinishProjection, kLeftFinishProjection, kRightFinishProjection,
        kTopFinishProjection, kBottomFinishProjection})
    constants.rounding_offset.set(kTruncatingRounding);
}

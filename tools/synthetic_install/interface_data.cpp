// What the game's interface loads at start-up: the cursor sets, the fonts
// and the names of the sprites.
#include <cstdint>

#include "tests/game/locations/cursor_resources.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr DataText kInterfaceTexts[] = {
    {0x4F4643, "ARROWS.CUR"},
    {0x4F464E, "WAIT.CUR"},
};

}  // namespace

void lay_out_interface(InstallFiles& files) {
  put_texts(kInterfaceTexts);
  files.add_resource("ARROWS.CUR", cursor_resource(pointer_set_bitmaps(), kPointerBitmapStep));
  files.add_resource("WAIT.CUR", cursor_resource(busy_set_bitmaps(), kBusyBitmapStep));
}

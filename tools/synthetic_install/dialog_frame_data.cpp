// The frames of the game's dialogs: the pieces of the interface bundle and
// the two frame styles (that of the conversation window, the choice list,
// the message box and the list dialog, and that of the menu dialog), and
// the choice lists' layout.
#include <cstdint>
#include <vector>

#include "game/interface/choice_list.h"
#include "game/interface/conversation_window.h"
#include "game/interface/dialog_root.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr std::uint32_t kFramePieces = 8;
constexpr std::int8_t kPieceSide = 8;
// The bundle's items: the pieces of the two styles, the frame of a
// conversation's portrait, the faces of the choice lists' scroll buttons
// (normal, pressed, inactive: up, then down; those of the scrolling lists,
// then those of the fixed ones) and small marks.
constexpr std::uint32_t kDialogPiecesItem = 0;
constexpr std::uint16_t kPortraitFrameSide = 72;
constexpr std::uint32_t kMenuPiecesItem = 17;
constexpr std::uint32_t kInterfaceItems = 32;

bool is_scroll_button_face(std::uint32_t item) {
  return (item >= 11 && item <= 16) || (item >= 25 && item <= 30);
}

// Every piece of both styles: its own item of the bundle, 8 by 8 pixels.
void put_frame_style(std::uint32_t address, std::uint32_t first_item) {
  const FrameStyle style(address);
  for (std::uint32_t p = 0; p < kFramePieces; ++p) {
    const auto piece = static_cast<FrameStyle::Piece>(p);
    style.item(piece).set(static_cast<std::int8_t>(first_item + p));
    style.width(piece).set(kPieceSide);
    style.height(piece).set(kPieceSide);
  }
}

Bytes interface_bundle() {
  std::vector<Bytes> items;
  for (std::uint32_t i = 0; i < kInterfaceItems; ++i) {
    const auto colour = static_cast<std::uint8_t>(i < kMenuPiecesItem ? 24 : 56);
    if (is_scroll_button_face(i))
      items.push_back(framed_picture(58, 29, 96));
    else if (i == static_cast<std::uint32_t>(kPortraitFrameItem))
      items.push_back(framed_picture(kPortraitFrameSide, kPortraitFrameSide, colour));
    else
      items.push_back(framed_picture(kPieceSide, kPieceSide, colour));
  }
  return picture_bundle(items);
}

}  // namespace

void lay_out_dialog_frames(InstallFiles& files) {
  put_frame_style(kDialogFrameStyle, kDialogPiecesItem);
  put_frame_style(kMenuFrameStyle, kMenuPiecesItem);
  // Choice lists size themselves to their answers where they open: no fixed
  // layout, and no place the player dragged one to.
  ChoiceListSettings::layout_x0.set(-1);
  ChoiceListSettings::remembered_x.set(-1);
  files.add_resource("IFACE.BND", interface_bundle());
}

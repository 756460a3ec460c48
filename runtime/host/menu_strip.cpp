// The menu strip: the menu bar drawn with Dear ImGui over the top rows of the
// window, on the window's GL context, from the menu model. It takes the
// window's keys and pointer as a native menu bar does and sends a chosen
// item to the event pump as an SDL user event.
#include "runtime/host/menu_strip.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <bitset>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>
#include <tuple>

#include "runtime/host/menu_bar.h"
#include "runtime/host/menu_commands.h"
#include "runtime/host/menu_layout.h"
#include "runtime/host/menu_navigation.h"
#include "runtime/host/presenter.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/host_clock.h"

namespace {

// The strip is drawn again for a change no more often than this.
constexpr std::uint64_t kRedrawIntervalMs = 15;

// The one state behind the event, layout and drawing functions below. Event handlers change the
// navigation and hovered_title, and the drawing reads them.
struct Strip {
  SDL_Window* window = nullptr;
  ImFont* font = nullptr;
  bool drawing = false;  // the GL side is ready
  // While false the strip has height 0, takes no events and draws nothing.
  bool attached = false;
  MenuNavigation navigation{menu_bar()};
  int hovered_title = -1;  // under the pointer while no menu is open
  // Keys and buttons whose press the strip took: their release is its too.
  std::bitset<SDL_NUM_SCANCODES> taken_keys;
  // One bit per button number, as made by pressed_bit.
  std::uint32_t taken_buttons = 0;
  bool alt_alone = false;  // Alt is down and nothing else happened since
  bool changed = true;     // drawn differently from what the window shows
  // Empty until the first drawing, so that one is not held back by the interval.
  std::optional<std::uint64_t> last_drawn_ms;
};

// Made at start and kept until the process ends, like the ImGui context.
Strip* g_strip = nullptr;

// Rounded up, so a box sized from it is not narrower than its text. It reads the font from g_strip
// because MenuFont holds a plain function pointer, which can carry no state.
int text_width(std::string_view text) {
  const ImVec2 size = g_strip->font->CalcTextSizeA(g_strip->font->FontSize, FLT_MAX, 0.0f,
                                                   text.data(), text.data() + text.size());
  return static_cast<int>(std::ceil(size.x));
}

MenuFont strip_font() {
  return {&text_width, static_cast<int>(std::lround(g_strip->font->FontSize))};
}

// Made afresh for every hit test and drawing, so both follow the current navigation and window
// size. Without a window the size is INT_MAX, which leaves the drop-downs where they open.
MenuLayout strip_layout() {
  int width = INT_MAX;
  int height = INT_MAX;
  if (g_strip->window != nullptr) SDL_GetWindowSize(g_strip->window, &width, &height);
  return lay_out_menus(menu_bar(), g_strip->navigation, strip_font(), width, height);
}

// The command goes through SDL's event queue, so it is carried out when the event is handled and
// not inside the key or pointer handler that chose it.
void send_menu_command(int id) {
  SDL_Event event{};
  event.type = menu_command_event_type();
  event.user.code = id;
  SDL_PushEvent(&event);
}

void send_if_chosen(std::optional<int> id) {
  if (id) send_menu_command(*id);
}

// ---- keys ----

bool is_alt(SDL_Keycode key) { return key == SDLK_LALT || key == SDLK_RALT; }

// Modifiers that make a key no menu key.
constexpr Uint16 kOtherModifiers = KMOD_CTRL | KMOD_SHIFT | KMOD_GUI;

// SDL's letter keycodes are the lower-case ASCII codes, the same form that access_key returns.
// Other keys give 0, which the navigation treats as no letter.
char access_letter(SDL_Keycode key) {
  return key >= SDLK_a && key <= SDLK_z ? static_cast<char>(key) : 0;
}

std::optional<MenuKey> navigation_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return MenuKey::up;
    case SDLK_DOWN: return MenuKey::down;
    case SDLK_LEFT: return MenuKey::left;
    case SDLK_RIGHT: return MenuKey::right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return MenuKey::choose;
    case SDLK_ESCAPE: return MenuKey::back;
    default: return std::nullopt;
  }
}

// A key pressed while a menu is open: all keys are the menu's.
void menu_key(const SDL_Keysym& key, bool repeat) {
  MenuNavigation& navigation = g_strip->navigation;
  if (const std::optional<MenuKey> step = navigation_key(key.sym)) {
    // Held arrows move on; the other keys act once.
    const bool moves = *step == MenuKey::up || *step == MenuKey::down;
    if (!repeat || moves) send_if_chosen(navigation.press(*step));
    return;
  }
  // Alt is left to on_key_up, which closes the menu if nothing else was pressed meanwhile.
  if (repeat || is_alt(key.sym)) return;
  if (key.sym == SDLK_F10) {
    navigation.close();
  } else {
    send_if_chosen(navigation.press_letter(access_letter(key.sym)));
  }
}

// A key pressed while no menu is open: F10 and Alt + an access key open
// one; true when the strip took the key.
bool bar_key(const SDL_Keysym& key, bool repeat) {
  // The repeat test keeps a held F10 that has just closed a menu from opening it again.
  if (repeat || is_alt(key.sym) || (key.mod & kOtherModifiers) != 0)
    return false;
  // F10 together with Alt is not the strip's key.
  if (key.sym == SDLK_F10 && (key.mod & KMOD_ALT) == 0) {
    g_strip->navigation.open(0, true);
    return true;
  }
  return (key.mod & KMOD_ALT) != 0 &&
         g_strip->navigation.open_by_access_key(access_letter(key.sym));
}

bool on_key_down(const SDL_KeyboardEvent& key) {
  const bool repeat = key.repeat != 0;
  if (!is_alt(key.keysym.sym)) {
    // Any other key ends the lone Alt, so releasing Alt after Alt + a letter does not open or
    // close a menu.
    g_strip->alt_alone = false;
  } else if (!repeat) {
    // Alt pressed while Ctrl, Shift or the GUI key is held does not count as alone. Repeats of a
    // held Alt leave the flag as it was.
    g_strip->alt_alone = (key.keysym.mod & kOtherModifiers) == 0;
  }
  // With a menu open every key counts as taken, even one the menu has no use for.
  bool taken = true;
  if (g_strip->navigation.is_open()) {
    menu_key(key.keysym, repeat);
  } else {
    taken = bar_key(key.keysym, repeat);
  }
  // Noted by scancode, so the release is recognised even if the press closed the menus. Enter on a
  // command closes them at once, and its release must still not reach the rest of the program
  // without a press.
  if (taken) g_strip->taken_keys.set(key.keysym.scancode);
  return taken;
}

// A release goes where its press went. A lone Alt opens the first menu, or
// closes the open one.
bool on_key_up(const SDL_KeyboardEvent& key) {
  if (is_alt(key.keysym.sym) && g_strip->alt_alone) {
    g_strip->alt_alone = false;
    if (g_strip->navigation.is_open()) {
      g_strip->navigation.close();
    } else {
      g_strip->navigation.open(0, true);
    }
  }
  // Asked of the recorded press and not of the menu's present state. An Alt pressed while the
  // menus were closed was not taken, so its release is passed on even though it has just opened a
  // menu.
  const bool taken = g_strip->taken_keys.test(key.keysym.scancode);
  g_strip->taken_keys.reset(key.keysym.scancode);
  return taken;
}

// ---- pointer ----

std::uint32_t pressed_bit(std::uint8_t button) { return 1u << (button & 31); }

bool on_motion(const SDL_MouseMotionEvent& motion) {
  const MenuHit hit = menu_hit(strip_layout(), motion.x, motion.y);
  MenuNavigation& navigation = g_strip->navigation;
  // With no menu open, only motion over the strip itself is taken; with one open, all motion is.
  if (!navigation.is_open()) {
    g_strip->hovered_title = hit.kind == MenuHit::Kind::title ? hit.index : -1;
    return hit.kind != MenuHit::Kind::nothing;
  }
  // Moving along the bar switches menus. The title of the open menu is left out, since opening it
  // again would drop its highlights and submenus.
  if (hit.kind == MenuHit::Kind::title && hit.index != navigation.open_menu())
    navigation.open(hit.index, false);
  if (hit.kind == MenuHit::Kind::item)
    navigation.point_at(static_cast<std::size_t>(hit.level), hit.index);
  return true;
}

// A press opens and closes menus but never chooses an item; that waits for the release, so a user
// can press on a title, drag to an item and let go there.
bool on_button_down(const SDL_MouseButtonEvent& button) {
  g_strip->alt_alone = false;
  const MenuHit hit = menu_hit(strip_layout(), button.x, button.y);
  MenuNavigation& navigation = g_strip->navigation;
  const bool open = navigation.is_open();
  // A press beside the strip while no menu is open passes through untouched.
  if (!open && hit.kind == MenuHit::Kind::nothing) return false;
  if (hit.kind == MenuHit::Kind::title) {
    // A second press on the open menu's title closes it.
    if (open && hit.index == navigation.open_menu()) {
      navigation.close();
    } else {
      navigation.open(hit.index, false);
    }
  } else if (hit.kind == MenuHit::Kind::nothing) {
    navigation.close();  // a click beside the menus only closes them
  }
  // Also reached when the press only closed the menus, so the release of that click is kept from
  // the rest of the program as well.
  g_strip->taken_buttons |= pressed_bit(button.button);
  return true;
}

bool on_button_up(const SDL_MouseButtonEvent& button) {
  const std::uint32_t bit = pressed_bit(button.button);
  // A button pressed outside the strip is let go outside it too, even if the pointer is now over
  // an item.
  if ((g_strip->taken_buttons & bit) == 0) return false;
  g_strip->taken_buttons &= ~bit;
  const MenuHit hit = menu_hit(strip_layout(), button.x, button.y);
  // The release of the click that opened a menu is over the title, not an item, so the menu stays
  // open.
  if (hit.kind == MenuHit::Kind::item)
    send_if_chosen(
        g_strip->navigation.release_at(static_cast<std::size_t>(hit.level), hit.index));
  return true;
}

// The pointer left the window: no title is under it. The window lost the
// focus: its menus close, as the user went elsewhere.
void on_window_event(const SDL_WindowEvent& window) {
  if (window.event == SDL_WINDOWEVENT_LEAVE) g_strip->hovered_title = -1;
  if (window.event == SDL_WINDOWEVENT_FOCUS_LOST) g_strip->navigation.close();
}

// Returns whether the strip took the event. Window events are acted on but never taken, so other
// handlers still get them.
bool dispatch_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      on_window_event(event.window);
      return false;
    case SDL_KEYDOWN: return on_key_down(event.key);
    case SDL_KEYUP: return on_key_up(event.key);
    case SDL_MOUSEMOTION: return on_motion(event.motion);
    case SDL_MOUSEBUTTONDOWN: return on_button_down(event.button);
    case SDL_MOUSEBUTTONUP: return on_button_up(event.button);
    // The wheel does nothing in a menu, but it is held back while one is open.
    case SDL_MOUSEWHEEL: return g_strip->navigation.is_open();
    default: return false;
  }
}

// ---- drawing ----

// The style's colour, opaque: the strip hides the picture below it.
ImU32 colour(ImGuiCol which) {
  // A copy, so making it opaque does not alter the ImGui style itself.
  ImVec4 value = ImGui::GetStyleColorVec4(which);
  value.w = 1.0f;
  return ImGui::ColorConvertFloat4ToU32(value);
}

ImVec2 corner(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

void fill(ImDrawList& list, const PixelRect& box, ImU32 fill_colour) {
  list.AddRectFilled(corner(box.x, box.y), corner(box.x + box.width, box.y + box.height),
                     fill_colour);
}

// The label at (x, y), its access key underlined.
void draw_label(ImDrawList& list, const MenuLabel& label, int x, int y, ImU32 text_colour) {
  list.AddText(g_strip->font, g_strip->font->FontSize, corner(x, y), text_colour,
               label.label.c_str());
  if (label.access < 0) return;
  const std::string_view text = label.label;
  const auto access = static_cast<std::size_t>(label.access);
  // The underline is placed by measuring the text before the access key: for "View" with access 3
  // it starts after "Vie" and is as wide as "w".
  const int start = x + text_width(text.substr(0, access));
  const int end = start + text_width(text.substr(access, 1));
  // Half a pixel up puts the line on the centre of the text's last pixel row: with y 3 and a line
  // height of 13 it lies at 15.5, in row 15.
  const float underline = static_cast<float>(y + strip_font().line_height) - 0.5f;
  list.AddLine({static_cast<float>(start), underline}, {static_cast<float>(end), underline},
               text_colour);
}

void draw_bar(ImDrawList& list, const MenuLayout& layout, int window_width) {
  fill(list, {0, 0, window_width, layout.bar_height}, colour(ImGuiCol_MenuBarBg));
  const MenuBar& bar = menu_bar();
  for (std::size_t i = 0; i < bar.size(); ++i) {
    const PixelRect& title = layout.titles[i];
    const int index = static_cast<int>(i);
    // open_menu is -1 while closed and so matches no title.
    if (index == g_strip->navigation.open_menu()) {
      fill(list, title, colour(ImGuiCol_HeaderActive));
    } else if (index == g_strip->hovered_title) {
      fill(list, title, colour(ImGuiCol_HeaderHovered));
    }
    draw_label(list, menu_label(bar[i].text), title.x + kMenuTitlePadding,
               title.y + kMenuBarPadding, colour(ImGuiCol_Text));
  }
}

void draw_item(ImDrawList& list, const MenuItem& item, const PixelRect& row, bool highlighted) {
  const MenuFont font = strip_font();
  const int side = menu_side_column(font);
  if (item.kind == MenuItemKind::separator) {
    // The centre of the middle pixel row: a separator 7 high is drawn at row.y + 3.5.
    const float middle = static_cast<float>(row.y + row.height / 2) + 0.5f;
    list.AddLine({static_cast<float>(row.x + side / 2), middle},
                 {static_cast<float>(row.x + row.width - side / 2), middle},
                 colour(ImGuiCol_Separator));
    return;
  }
  if (highlighted) fill(list, row, colour(ImGuiCol_HeaderHovered));
  // A greyed command gets the disabled text colour but can still show the highlight.
  const bool usable = item.kind != MenuItemKind::note && !item.greyed;
  const ImU32 text = colour(usable ? ImGuiCol_Text : ImGuiCol_TextDisabled);
  const int text_y = row.y + kMenuRowPadding;
  const MenuLabel label = menu_label(item.text);
  draw_label(list, label, row.x + side, text_y, text);
  if (!label.shortcut.empty()) {
    // The shortcut ends where the submenu-arrow column begins, so shortcuts line up at the right
    // whatever their length.
    const int x = row.x + row.width - side - font.text_width(label.shortcut);
    list.AddText(g_strip->font, g_strip->font->FontSize, corner(x, text_y), text,
                 label.shortcut.c_str());
  }
  const float mark = static_cast<float>(font.line_height);
  // The mark is centred in the left column: with a line height of 13 and a column of 17 it starts
  // 8 - 6 + 1 = 3 pixels in.
  if (item.marked)
    ImGui::RenderCheckMark(&list, corner(row.x + side / 2 - font.line_height / 2 + 1, text_y),
                           text, mark * 0.8f);
  if (item.kind == MenuItemKind::submenu)
    ImGui::RenderArrow(&list, corner(row.x + row.width - side + kMenuRowPadding, text_y), text,
                       ImGuiDir_Right, 0.7f);
}

void draw_drop_downs(ImDrawList& list, const MenuLayout& layout) {
  const MenuNavigation& navigation = g_strip->navigation;
  // Outermost first, so that a submenu is painted over the edge of its parent.
  for (std::size_t level = 0; level < layout.drop_downs.size(); ++level) {
    const MenuDropDown& drop_down = layout.drop_downs[level];
    const PixelRect& box = drop_down.box;
    fill(list, box, colour(ImGuiCol_PopupBg));
    list.AddRect(corner(box.x, box.y), corner(box.x + box.width, box.y + box.height),
                 colour(ImGuiCol_Border));
    // The layout made one row per item in the same order, so one index serves both; the layout
    // must come from the current navigation state.
    const std::vector<MenuItem>& items = navigation.items(level);
    for (std::size_t i = 0; i < items.size(); ++i)
      draw_item(list, items[i], drop_down.rows[i],
                navigation.highlights()[level] == static_cast<int>(i));
  }
}

void build_strip_frame() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(g_strip->window, &width, &height);
  int pixel_width = 0;
  int pixel_height = 0;
  SDL_GL_GetDrawableSize(g_strip->window, &pixel_width, &pixel_height);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = corner(width, height);
  // Layout and pointer use window units while GL draws in pixels: a window 1280 wide with a
  // drawable of 2560 gets a scale of 2. A zero size is skipped to avoid dividing by it.
  if (width > 0 && height > 0)
    io.DisplayFramebufferScale = {static_cast<float>(pixel_width) / static_cast<float>(width),
                                  static_cast<float>(pixel_height) / static_cast<float>(height)};
  // ImGui wants a positive time step; a fixed one will do, as nothing drawn here depends on time.
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // The foreground list can be drawn to without opening an ImGui window.
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  const MenuLayout layout = strip_layout();
  draw_bar(list, layout, width);
  draw_drop_downs(list, layout);
}

}  // namespace

void rt_build_menu_bar() {
  menu_strip_start(rt_window());
  menu_strip_start_drawing();
}

// Must come before the drawing is started and needs no GL context. A second call does nothing, so
// the first window stays.
void menu_strip_start(SDL_Window* window) {
  if (g_strip != nullptr) return;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Null file names keep ImGui from writing its settings and log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  g_strip = new Strip;
  g_strip->window = window;
  g_strip->font = io.Fonts->AddFontDefault();
  // Building the font atlas now lets texts be measured, and the strip's height be known, before
  // the GL side is ready.
  io.Fonts->Build();
}

// Needs menu_strip_start first and the window's GL context current. Without a window or context it
// ends in rt_fatal; once it has succeeded, further calls return at once.
void menu_strip_start_drawing() {
  if (g_strip->drawing) return;
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  if (g_strip->window == nullptr || context == nullptr)
    rt_fatal("menu bar: no window with a GL context to draw in");
  if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
    rt_fatal("menu bar: the menu strip cannot draw on this GL context");
  g_strip->drawing = true;
}

void rt_attach_menu_bar(bool attached) {
  if (g_strip == nullptr) return;
  // With MX_NOMENU set the strip stays detached whatever the caller asks.
  g_strip->attached = attached && !env_is_set("MX_NOMENU");
  // Otherwise a menu left open would still be open when the strip is attached again.
  if (!g_strip->attached) g_strip->navigation.close();
  g_strip->changed = true;
}

// Zero stands for no strip, and the functions below test for it before they touch g_strip. With a
// line height of 13 the result is 13 + 2 * 3 = 19.
int menu_strip_height() {
  if (g_strip == nullptr || !g_strip->attached) return 0;
  return menu_bar_height(strip_font());
}

bool menu_strip_menu_open() { return menu_strip_height() != 0 && g_strip->navigation.is_open(); }

bool menu_strip_covers(int x, int y) {
  return menu_strip_height() != 0 && menu_hit(strip_layout(), x, y).kind != MenuHit::Kind::nothing;
}

// Draws into whatever GL context is current, so the window's must be.
void menu_strip_draw() {
  if (menu_strip_height() == 0 || !g_strip->drawing) return;
  build_strip_frame();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  g_strip->changed = false;
  g_strip->last_drawn_ms = host_clock().milliseconds();
}

// Asks for a new picture when the strip has changed. `now` has to be on the same millisecond clock
// as host_clock, since menu_strip_draw stores that clock's time for the comparison here.
void menu_strip_serve(std::uint64_t now) {
  if (menu_strip_height() == 0 || !g_strip->changed) return;
  // The change stays noted, so it is shown late and not lost: after a drawing at 100, a change at
  // 105 waits for the first call at 115 or later.
  if (g_strip->last_drawn_ms && now - *g_strip->last_drawn_ms < kRedrawIntervalMs) return;
  g_strip->changed = false;
  g_strip->last_drawn_ms = now;
  menu_window_actions().show_again();
}

bool menu_strip_handle_event(const SDL_Event& event) {
  if (menu_strip_height() == 0) return false;
  const MenuNavigation& navigation = g_strip->navigation;
  // make_tuple copies the highlights, so `before` keeps the old state while the event changes the
  // navigation. Pointer motion within one item compares equal and causes no redraw.
  const auto look = [&] {
    return std::make_tuple(navigation.open_menu(), navigation.highlights(),
                           g_strip->hovered_title);
  };
  const auto before = look();
  const bool taken = dispatch_event(event);
  if (look() != before) g_strip->changed = true;
  return taken;
}

unsigned menu_command_event_type() {
  // Registered on the first call and the same from then on, so the sender and whoever compares
  // event types agree. SDL returns the largest Uint32 when it has no types left.
  static const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) rt_fatal("menu bar: no SDL event type left for commands");
  return type;
}

// The menu strip: the menu bar drawn with Dear ImGui over the top rows of the
// window, on the window's GL context, from the menu model. A chosen item goes
// to the event pump as an SDL user event.
#include "runtime/host/menu_strip.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cmath>

#include "runtime/host/menu_bar.h"
#include "runtime/host/menu_commands.h"
#include "runtime/host/presenter.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"

namespace {

bool g_strip_ready = false;
bool g_strip_attached = false;
int g_strip_height = 0;

void send_menu_command(int id) {
  SDL_Event event{};
  event.type = menu_command_event_type();
  event.user.code = id;
  SDL_PushEvent(&event);
}

void draw_items(const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    const MenuLabel label = menu_label(item.text);
    switch (item.kind) {
      case MenuItemKind::separator:
        ImGui::Separator();
        break;
      case MenuItemKind::note:
        ImGui::TextDisabled("%s", label.label.c_str());
        break;
      case MenuItemKind::submenu:
        if (ImGui::BeginMenu(label.label.c_str())) {
          draw_items(item.children);
          ImGui::EndMenu();
        }
        break;
      case MenuItemKind::command:
        ImGui::PushID(item.id);
        if (ImGui::MenuItem(label.label.c_str(),
                            label.shortcut.empty() ? nullptr : label.shortcut.c_str(), item.marked,
                            !item.greyed))
          send_menu_command(item.id);
        ImGui::PopID();
        break;
    }
  }
}

void build_strip_frame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  if (ImGui::BeginMainMenuBar()) {
    draw_items(menu_bar());
    ImGui::EndMainMenuBar();
  }
}

}  // namespace

void rt_build_menu_bar() { menu_strip_start(rt_window()); }

void menu_strip_start(SDL_Window* window) {
  if (g_strip_ready) return;
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  if (window == nullptr || context == nullptr)
    rt_fatal("menu bar: no window with a GL context to draw in");

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The game hides the host cursor; the strip must not show it again.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  const ImFont* font = io.Fonts->AddFontDefault();
  io.Fonts->Build();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, context) ||
      !ImGui_ImplOpenGL3_Init("#version 330 core"))
    rt_fatal("menu bar: the menu strip cannot draw on this GL context");
  // The height of ImGui's main menu bar: one frame of the font.
  g_strip_height =
      static_cast<int>(std::lround(font->FontSize + 2 * ImGui::GetStyle().FramePadding.y));
  g_strip_ready = true;
}

void rt_attach_menu_bar(bool attached) { g_strip_attached = attached && !env_is_set("MX_NOMENU"); }

int menu_strip_height() { return g_strip_ready && g_strip_attached ? g_strip_height : 0; }

void menu_strip_draw() {
  if (menu_strip_height() == 0) return;
  build_strip_frame();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool menu_strip_handle_event(const SDL_Event& event) {
  if (menu_strip_height() == 0) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

unsigned menu_command_event_type() {
  static const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) rt_fatal("menu bar: no SDL event type left for commands");
  return type;
}

/*
 * Each function fills a zeroed SDL_Event and hands it to SDL_PushEvent, which copies it, so the
 * local event need not outlive the call.
 */
#include "tests/support/host_events.h"

void push_key(std::uint32_t type, SDL_Scancode scancode, std::uint16_t modifiers,
              std::uint8_t repeat) {
  SDL_Event event{};
  event.key.type = type;
  // Any type but SDL_KEYDOWN is marked released.
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  // The keycode follows the host's current keyboard layout, so one scancode can give different
  // keycodes on different machines.
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void push_mouse_motion(int x, int y, int xrel, int yrel) {
  SDL_Event event{};
  event.motion.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  SDL_PushEvent(&event);
}

void push_mouse_button(std::uint32_t type, std::uint8_t button) {
  SDL_Event event{};
  event.button.type = type;
  event.button.button = button;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&event);
}

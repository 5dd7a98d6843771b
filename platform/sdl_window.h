// Inside the platform layer only: the SDL window behind the main window.
#pragma once
#include <SDL.h>

namespace plat {

SDL_Window* sdlMainWindow();

} // namespace plat

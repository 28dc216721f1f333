/*
 * Shows frames in an SDL window, scaled to fit and centred on black. Open creates the window and
 * renderer or leaves nothing behind; Show uploads a frame into a texture and draws it. The texture
 * outlives the call, so Poll can redraw the last picture when the window is exposed. Poll also
 * notes a request to close, and from then on returns false.
 */
#include "SdlFrameWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace arkelo::mediapack {

SdlFrameWindow::~SdlFrameWindow()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    // The subsystem is released only along with a window, because a failed Open has already
    // released its own hold on it.
    if (m_window) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlFrameWindow::Open(const char *title, int32_t width, int32_t height)
{
    if (m_window)
        return true;
#ifdef __linux__
    // Without a display server SDL's probing only prints complaints.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
#endif
    // The program handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Without a display SDL falls back to drivers that draw into memory nobody sees, at full
    // cost: that is no window.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::clamp(width, 16, 1920),
                                std::clamp(height, 16, 1080), SDL_WINDOW_RESIZABLE);
    if (m_window)
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    // Covers both failures, since m_renderer stays null when no window was made. Clearing m_window
    // lets a later Open try again instead of reporting success.
    if (!m_renderer) {
        if (m_window)
            SDL_DestroyWindow(m_window);
        m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first Show.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    return true;
}

void SdlFrameWindow::Show(const PackFrame &frame, double displayAspect)
{
    if (!m_renderer || frame.width <= 0 || frame.height <= 0 || !frame.pixels)
        return;
    // A texture's size is fixed, so it is replaced only when the frame size changes; frames of the
    // same size reuse it.
    if (!m_texture || m_textureWidth != frame.width || m_textureHeight != frame.height) {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                      frame.height);
        // Zeroed on failure, so the recorded size never describes a texture that does not exist.
        m_textureWidth = m_texture ? frame.width : 0;
        m_textureHeight = m_texture ? frame.height : 0;
    }
    if (!m_texture)
        return;
    SDL_UpdateTexture(m_texture, nullptr, frame.pixels, frame.stride);
    // Without a given aspect the pixels count as square: 1920 x 1080 gives about 1.78.
    m_aspect = displayAspect > 0 ? displayAspect : double(frame.width) / frame.height;
    Draw();
}

void SdlFrameWindow::Draw()
{
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_texture && width > 0 && height > 0) {
        SDL_Rect target{0, 0, width, height};
        // A window wider than the picture gets bars at the sides: 1920 x 1080 with aspect 4:3
        // gives a width of 1440 and x = 240. Otherwise they go above and below: 1600 x 1200 with
        // 16:9 gives a height of 900 and y = 150.
        if (double(width) / height > m_aspect)
            target.w = static_cast<int>(std::lround(height * m_aspect));
        else
            target.h = static_cast<int>(std::lround(width / m_aspect));
        target.x = (width - target.w) / 2;
        target.y = (height - target.h) / 2;
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &target);
    }
    SDL_RenderPresent(m_renderer);
}

bool SdlFrameWindow::Poll()
{
    SDL_Event event;
    // Empties the whole event queue on each call, even after a close request, and m_closed is not
    // cleared here.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT
            || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            m_closed = true;
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED && m_renderer)
            Draw();
    }
    return !m_closed;
}

} // namespace arkelo::mediapack

#pragma once

// FrameWindow over an SDL window and renderer: frames become a streaming texture, drawn
// letterboxed with their display aspect.

#include "core/media/MediaPackApi.h"

#include <SDL.h>

namespace arkelo::mediapack {

class SdlFrameWindow final : public FrameWindow {
public:
    SdlFrameWindow() = default;
    ~SdlFrameWindow();
    SdlFrameWindow(const SdlFrameWindow &) = delete;
    SdlFrameWindow &operator=(const SdlFrameWindow &) = delete;

    bool Open(const char *title, int32_t width, int32_t height) override;
    void Show(const PackFrame &frame, double displayAspect) override;
    bool Poll() override;
    void Release() override { delete this; }

private:
    void Draw();

    SDL_Window *m_window = nullptr;
    SDL_Renderer *m_renderer = nullptr;
    SDL_Texture *m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    double m_aspect = 0;
    bool m_closed = false;
};

} // namespace arkelo::mediapack

#include "FrameWindow.h"

#include "LoadedPack.h"

namespace arkelo {

namespace media_detail {

class FrameWindowHandle {
public:
    explicit FrameWindowHandle(mediapack::FrameWindow *window) : m_window(window) {}
    ~FrameWindowHandle() { m_window->Release(); }
    FrameWindowHandle(const FrameWindowHandle &) = delete;
    FrameWindowHandle &operator=(const FrameWindowHandle &) = delete;

    mediapack::FrameWindow *operator->() const { return m_window; }

private:
    mediapack::FrameWindow *m_window;
};

} // namespace media_detail

TFrameWindow::TFrameWindow() = default;
TFrameWindow::~TFrameWindow() = default;

bool TFrameWindow::Open(const QString &title, int width, int height)
{
    const mediapack::PackTable *table = media_detail::LoadedPackTable();
    mediapack::FrameWindow *window = table ? table->createFrameWindow() : nullptr;
    if (!window)
        return false;
    auto handle = std::make_unique<media_detail::FrameWindowHandle>(window);
    if (!(*handle)->Open(title.toUtf8().constData(), width, height))
        return false;
    m_handle = std::move(handle);
    return true;
}

void TFrameWindow::ShowFrame(const QImage &frame, double displayAspect)
{
    if (!m_handle || frame.isNull())
        return;
    const QImage pixels = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    mediapack::PackFrame packed;
    packed.width = pixels.width();
    packed.height = pixels.height();
    packed.stride = static_cast<int32_t>(pixels.bytesPerLine());
    packed.pixels = pixels.constBits();
    (*m_handle)->Show(packed, displayAspect);
}

bool TFrameWindow::Poll()
{
    return !m_handle || (*m_handle)->Poll();
}

} // namespace arkelo

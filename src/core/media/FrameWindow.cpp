/*
 * Turns Qt images into the pack's plain frame struct and draws them in a window the pack makes.
 * Until Open succeeds, ShowFrame does nothing and Poll answers true.
 */
#include "FrameWindow.h"

#include "LoadedPack.h"

namespace arkelo {

TFrameWindow::TFrameWindow() = default;
TFrameWindow::~TFrameWindow() = default;

bool TFrameWindow::Open(const QString &title, int width, int height)
{
    const mediapack::PackTable *table = media_detail::LoadedPackTable();
    media_detail::PackObject<mediapack::FrameWindow> window(table ? table->createFrameWindow() : nullptr);
    if (!window || !window->Open(title.toUtf8().constData(), width, height))
        return false;
    // Stored only after it opened: a failed try goes back through Release and leaves an earlier
    // window in place.
    m_window = std::move(window);
    return true;
}

void TFrameWindow::ShowFrame(const QImage &frame, QSize sourceSize, double displayAspect)
{
    if (!m_window || frame.isNull())
        return;
    // `pixels` must outlive Show, since `packed` only points into its memory.
    const QImage pixels = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    mediapack::PackFrame packed;
    packed.width = pixels.width();
    packed.height = pixels.height();
    packed.stride = static_cast<int32_t>(pixels.bytesPerLine());
    packed.pixels = pixels.constBits();
    packed.sourceWidth = sourceSize.width();
    packed.sourceHeight = sourceSize.height();
    m_window->Show(packed, displayAspect);
}

bool TFrameWindow::Poll()
{
    return !m_window || m_window->Poll();
}

} // namespace arkelo

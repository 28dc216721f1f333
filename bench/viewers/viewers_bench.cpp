// Opening a 24-megapixel JPEG item in the photo viewer (decrypt, decode, the first paint of
// the fitted photo) against decoding the same JPEG from disk with the same decoder, in the
// same run; beside it, one zoom step on that photo (only the shown part is scaled). Then the
// text panel showing 16 MB of text in a single line: the longest the window's thread is
// held, with word wrap and without.

#include "Timing.h"

#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "gui/browser/PreviewPanels.h"
#include "gui/common/TextDocument.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/UnitImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using namespace arkelo;

namespace {

const QString Password = QStringLiteral("bench-password");

// 6000 x 4000: gradients with a little grain, so that the JPEG is about a camera's size.
bool writePhoto(const QString &path)
{
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator grain(24);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int g = int(grain.bounded(16));
            line[x] = qRgb((x * 255 / 6000 + g) & 255, (y * 255 / 4000 + g) & 255, ((x + y) * 255 / 10000 + g) & 255);
        }
    }
    return photo.save(path, "JPG", 90);
}

// The JPEG as `copies` items of a new archive, under the names `stem`N. The import keeps a
// file that is not named as a photo as an "other" item; the viewer decrypts whatever node it
// is given, and steps among the items named as photos.
bool makeArchive(const QString &archivePath, const QString &photoPath, const QString &stem = {}, int copies = 1)
{
    ArchiveTree tree;
    if (!CreateArchive(MakeArchiveRef(archivePath, Password), tree).ok())
        return false;
    ImportBatch batch(tree, MakeArchiveRef(archivePath, Password));
    if (!batch.begin().ok())
        return false;
    for (int i = 0; i < copies; ++i) {
        const QString copy = stem.isEmpty() ? photoPath : QFileInfo(photoPath).dir().filePath(stem.arg(i, 2, 10, QChar(u'0')));
        if (!stem.isEmpty() && !QFile::exists(copy) && !QFile::link(photoPath, copy))
            return false;
        if (!batch.addFile(tree.root(), copy).ok())
            return false;
    }
    return batch.commit().ok();
}

struct SteppingWaits {
    double sharpMs = 0;   // the longest, key to sharp picture
    double anyMs = 0;     // the longest, key to the first picture (quick or sharp)
    int steps = 0;
};

// Opens the first photo, then presses next until the last: after each key, the events are
// handled until the sharp photo is shown, and then for half a second more.
SteppingWaits StepThrough(TFmImage &viewer, const NodeHandle &first)
{
    SteppingWaits waits;
    viewer.SetImage(first);
    while (viewer.loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto look = [] {
        QElapsedTimer looking;
        looking.start();
        while (looking.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    look();
    while (viewer.SBtnNext->isEnabled()) {
        QElapsedTimer wait;
        wait.start();
        viewer.SBtnNext->click();
        double any = -1;
        for (;;) {
            if (any < 0 && (viewer.showingQuickPicture() || !viewer.bitmap().isNull()))
                any = double(wait.nsecsElapsed()) / 1e6;
            if (!viewer.loading())
                break;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The sharp photo is painted by the time the events that brought it are handled.
        QApplication::processEvents();
        const double sharp = double(wait.nsecsElapsed()) / 1e6;
        waits.sharpMs = std::max(waits.sharpMs, sharp);
        waits.anyMs = std::max(waits.anyMs, any < 0 ? sharp : any);
        ++waits.steps;
        look();
    }
    return waits;
}

// The longest stretch, in milliseconds, that the window's thread spends in one go from handing
// the panel its document (made elsewhere, as a read does it) until three seconds later, by
// which time the panel has laid out all it lays out.
double LongestHoldMs(TPanelText &panel, const QByteArray &content)
{
    TextDocumentPtr document = MakeTextDocument(content, panel.documentFont(), panel.thread());
    QElapsedTimer step;
    step.start();
    panel.showDocument(std::move(document));
    QApplication::processEvents();
    double longest = double(step.nsecsElapsed()) / 1e6;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 3000) {
        step.restart();
        QApplication::processEvents();
        longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
    }
    return longest;
}

} // namespace

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString photoPath = dir.filePath(QStringLiteral("photo.bin"));
    const OpenArchive archive = MakeArchiveRef(dir.filePath(QStringLiteral("bench.lkbx")), Password);
    if (!dir.isValid() || !writePhoto(photoPath) || !makeArchive(archive.fileName, photoPath)) {
        std::fprintf(stderr, "viewers_bench: cannot write the photo or the archive\n");
        return 1;
    }
    NodeTreeModel model;
    if (!model.load(archive).ok() || model.tree().root()->childCount() != 1) {
        std::fprintf(stderr, "viewers_bench: cannot load the archive\n");
        return 1;
    }
    const NodeHandle item(&model, model.tree().root()->child(0));

    TFmImage viewer;
    viewer.setArchive(&archive);
    viewer.show();
    std::vector<bench::Contender> open = {
        {"viewer open", [&] {
             // Without the pictures the viewer holds from the run before.
             viewer.clearNode();
             viewer.SetImage(item);
             // The photo is read off the window's thread; the window paints it once it has
             // arrived, while it handles its pending events.
             while (viewer.loading())
                 QApplication::processEvents(QEventLoop::WaitForMoreEvents);
             QApplication::processEvents();
         }},
        {"disk decode", [&] {
             QImageReader reader(photoPath);
             bench::keep(reader.read().width());
         }},
    };
    bench::measure(open, 5, 0.3);
    if (viewer.bitmap().size() != QSize(6000, 4000)) {
        std::fprintf(stderr, "viewers_bench: the viewer did not show the photo\n");
        return 1;
    }

    // The dearest zoom step, the first one in from the fitted photo (4800 x 3200 photo pixels
    // scaled into the image area), by turns with fitting again: in and out would not return
    // to where they started and would drift towards small, cheap rectangles.
    bool zoomingIn = true;
    std::vector<bench::Contender> zoom = {
        {"zoom step", [&] {
             if (zoomingIn)
                 viewer.SBtnZoomInClick();
             else
                 viewer.SBtnFitToWindowClick();
             zoomingIn = !zoomingIn;
             QApplication::processEvents();
         }},
    };
    viewer.SBtnFitToWindowClick();
    bench::measure(zoom, 5, 0.1);

    const double openMs = open[0].nsPerCall / 1e6;
    const double decodeMs = open[1].nsPerCall / 1e6;
    std::printf("24-megapixel JPEG (%lld bytes), image area %dx%d: viewer open %.1f ms, disk decode %.1f ms\n",
                static_cast<long long>(QFileInfo(photoPath).size()), viewer.view().image0().width(),
                viewer.view().image0().height(), openMs, decodeMs);
    std::printf("zoom step on that photo (first step in from fitted, or fitting again): %.1f ms\n",
                zoom[0].nsPerCall / 1e6);
    std::printf("ratio viewer_open_vs_disk_decode %.2f target <= 1.3\n", openMs / decodeMs);

    {
        const OpenArchive folder = MakeArchiveRef(dir.filePath(QStringLiteral("folder.lkbx")), Password);
        NodeTreeModel folderModel;
        if (!makeArchive(folder.fileName, photoPath, QStringLiteral("photo%1.jpg"), 20) || !folderModel.load(folder).ok()
            || folderModel.tree().root()->childCount() != 20) {
            std::fprintf(stderr, "viewers_bench: cannot make the folder of 20 photos\n");
            return 1;
        }
        TFmImage stepper;
        stepper.setArchive(&folder);
        stepper.show();
        const SteppingWaits waits = StepThrough(stepper, NodeHandle(&folderModel, folderModel.tree().root()->child(0)));
        if (waits.steps != 19 || stepper.bitmap().size() != QSize(6000, 4000)) {
            std::fprintf(stderr, "viewers_bench: the viewer did not step through the 20 photos\n");
            return 1;
        }
        std::printf("stepping through 20 photos of 24 megapixels with the next key, half a second at each: "
                    "the longest wait for the sharp picture %.1f ms, for a first picture %.1f ms\n",
                    waits.sharpMs, waits.anyMs);
        std::printf("ratio viewer_next_longest_wait_ms %.1f target <= 150\n", waits.sharpMs);
    }

    TPanelText panel;
    panel.resize(800, 600);
    panel.show();
    QByteArray line;
    for (int i = 0; line.size() < (16 << 20); ++i)
        line += QByteArray::number(i * 7919) + (i % 3 ? "," : ", ");
    const double wrapped = LongestHoldMs(panel, line);
    panel.CheckBox1->setChecked(false);
    const double unwrapped = LongestHoldMs(panel, line + ' ');
    std::printf("text panel, 16 MB in one line: the window's thread held at most %.1f ms with word wrap, "
                "%.1f ms without\n", wrapped, unwrapped);
    std::printf("ratio text_panel_longest_hold_ms %.1f target <= 100\n", std::max(wrapped, unwrapped));
    return 0;
}

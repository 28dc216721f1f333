// The player window playing the first item at an archive's root from start to end, at normal
// speed. Usage: player_bench ARCHIVE [WIDTHxHEIGHT] (the password in LKBX_PASSWORD); with a
// size, the window is held at that client size once the item opened. Runs offscreen unless
// QT_QPA_PLATFORM names another platform. Prints "painted <n>": the paints of the picture
// panel, one per frame shown, which run.sh sets against the item's frames to tell the dropped
// ones; and the resident memory in KiB with the window shown before playing ("rss_before") and
// once the window closed after playing ("rss_after").

#include "core/media/MediaPack.h"
#include "gui/player/UnitPlayer.h"
#include "gui/session/NodeTreeModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QRegularExpression>

#include <cstdio>

namespace {

using namespace arkelo;

// Counts the paints of the picture panel, which shows one new frame each.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmRSS:\\s*(\\d+)")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// Lets what the window queued settle: repaints, deferred deletes, the player's last events.
void Settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QRegularExpressionMatch sizeArg =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.size() == 3 ? args.at(2) : QString());
    if ((args.size() != 2 && args.size() != 3) || (args.size() == 3 && !sizeArg.hasMatch())) {
        std::fprintf(stderr, "usage: player_bench ARCHIVE [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QSize clientSize = sizeArg.hasMatch() ? QSize(sizeArg.captured(1).toInt(), sizeArg.captured(2).toInt()) : QSize();
    QString reason;
    if (!LoadMediaPack(QStringLiteral(ARKELO_MEDIA_PACK_DIR), &reason)) {
        std::fprintf(stderr, "player_bench: %s\n", qPrintable(reason));
        return 1;
    }
    OpenArchive archive = MakeArchiveRef(args.at(1), qEnvironmentVariable("LKBX_PASSWORD"));
    NodeTreeModel model;
    if (const NodeTableLoad load = model.load(archive); !load.ok()) {
        std::fprintf(stderr, "player_bench: %s\n", qPrintable(load.error.message));
        return 1;
    }
    TFmPlayer player;
    player.setArchive(&archive);
    bool failed = false;
    QObject::connect(&player.player(), &TFFPlayer::OnOpenFailed, [&] {
        failed = true;
        app.quit();
    });
    QObject::connect(&player.player(), &TFFPlayer::OnState, [&](TPlayState state) {
        if (state == TPlayState::psEnd)
            app.quit();
    });
    // After the window's own handler, which fits the window to the picture.
    QObject::connect(&player.player(), &TFFPlayer::OnFileOpen, [&] {
        if (clientSize.isValid())
            player.setGeometry(QRect(QPoint(0, 0), clientSize));
    });
    player.show();
    Settle(500);
    const long before = ResidentKiB();

    PaintCounter counter;
    if (QWidget *panel = player.findChild<QWidget *>(QStringLiteral("PanelPlay")))
        panel->installEventFilter(&counter);
    player.PlayNode({&model, model.tree().root()->child(0)});
    app.exec();
    if (failed) {
        std::fprintf(stderr, "player_bench: the item did not open\n");
        return 1;
    }
    const int painted = counter.paints;
    player.close();
    Settle(1000);
    std::printf("painted %d\nrss_before %ld\nrss_after %ld\n", painted, before, ResidentKiB());
    return 0;
}

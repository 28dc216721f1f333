// The player window playing the first item at an archive's root from start to end, offscreen,
// at normal speed. Usage: player_bench ARCHIVE (the password in LKBX_PASSWORD). Prints
// "painted <n>": the paints of the picture panel, one per frame shown, which run.sh sets
// against the item's frames to tell the dropped ones.

#include "core/media/MediaPack.h"
#include "gui/player/UnitPlayer.h"
#include "gui/session/NodeTreeModel.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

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

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: player_bench ARCHIVE\n");
        return 2;
    }
    QString reason;
    if (!LoadMediaPack(QStringLiteral(ARKELO_MEDIA_PACK_DIR), &reason)) {
        std::fprintf(stderr, "player_bench: %s\n", qPrintable(reason));
        return 1;
    }
    OpenArchive archive = MakeArchiveRef(app.arguments().at(1), qEnvironmentVariable("LKBX_PASSWORD"));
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
    PaintCounter counter;
    player.PlayNode({&model, model.tree().root()->child(0)});
    player.show();
    if (QWidget *panel = player.findChild<QWidget *>(QStringLiteral("PanelPlay")))
        panel->installEventFilter(&counter);
    app.exec();
    if (failed) {
        std::fprintf(stderr, "player_bench: the item did not open\n");
        return 1;
    }
    std::printf("painted %d\n", counter.paints);
    return 0;
}

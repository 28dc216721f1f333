// Seek latency of the player: the time from Seek to the first frame delivered, for the same
// random targets through the decrypting stream of an archive item and on the plain file.
// Usage: media_bench ARCHIVE ITEM PLAIN_FILE SEEKS (the password in LKBX_PASSWORD; ITEM a
// name at the archive's root). Prints "seek_ms <source> <median>" per source.

#include "core/archive/NodeTable.h"
#include "core/media/FFPlayer.h"
#include "core/media/ItemInput.h"
#include "core/media/MediaPack.h"
#include "core/media/PlainFileInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace arkelo;

class FrameCounter final : public VideoSink {
public:
    void ShowFrame(const QImage &, QSize, double) override { ++frames; }
    int frames = 0;
};

bool WaitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Median milliseconds from Seek to the next frame over `targets`, or -1 when the source fails.
double MedianSeekMs(std::unique_ptr<mediapack::PlayerInput> input, const QString &nameHint,
                    const std::vector<int64_t> &targets)
{
    TFFPlayer player;
    FrameCounter sink;
    bool opened = false, failed = false;
    QObject::connect(&player, &TFFPlayer::OnFileOpen, [&] { opened = true; });
    QObject::connect(&player, &TFFPlayer::OnOpenFailed, [&] { failed = true; });
    player.TryOpen(std::move(input), nameHint, &sink, true);
    if (!WaitFor([&] { return opened || failed; }) || failed)
        return -1;
    std::vector<double> times;
    for (int64_t target : targets) {
        const int before = sink.frames;
        QElapsedTimer timer;
        timer.start();
        player.Seek(target);
        if (!WaitFor([&] { return sink.frames > before; }))
            return -1;
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    player.Stop(true);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: media_bench ARCHIVE ITEM PLAIN_FILE SEEKS\n");
        return 2;
    }
    QString reason;
    if (!LoadMediaPack(QStringLiteral(ARKELO_MEDIA_PACK_DIR), &reason)) {
        std::fprintf(stderr, "media_bench: %s\n", qPrintable(reason));
        return 1;
    }
    const QString password = qEnvironmentVariable("LKBX_PASSWORD");
    ArchiveTree tree;
    if (const NodeTableLoad load = LoadNodeTable(tree, MakeArchiveRef(args[1], password)); !load.ok()) {
        std::fprintf(stderr, "media_bench: %s\n", qPrintable(load.error.message));
        return 1;
    }
    const ArchiveNode *item = nullptr;
    for (int i = 0; i < tree.root()->childCount(); ++i)
        if (tree.root()->child(i)->name() == args[2])
            item = tree.root()->child(i);
    if (!item) {
        std::fprintf(stderr, "media_bench: no item %s\n", qPrintable(args[2]));
        return 1;
    }

    // The same targets for both sources, spread over the item's length.
    QRandomGenerator random(20261216);
    std::vector<int64_t> targets;
    for (int i = 0; i < args[4].toInt(); ++i)
        targets.push_back(static_cast<int64_t>(random.bounded(0.95) * static_cast<double>(item->info().Duration)));

    const double encrypted =
        MedianSeekMs(std::make_unique<ItemInput>(MakeArchiveRef(args[1], password), item->info()), ItemInput::NameHint, targets);
    const double plain = MedianSeekMs(std::make_unique<PlainFileInput>(args[3]), args[3], targets);
    if (encrypted < 0 || plain < 0) {
        std::fprintf(stderr, "media_bench: a source did not open or a seek gave no frame\n");
        return 1;
    }
    std::printf("seek_ms encrypted %.3f\nseek_ms plain %.3f\n", encrypted, plain);
    return 0;
}

/*
 * Plays one video or audio item straight from the archive, in a window with sound or, with --null,
 * decoded to nowhere for figures. RunPlay checks the options, opens the archive, finds the node
 * and refuses folders and other kinds before it loads the media libraries. The player then pulls
 * the bytes through an ItemInput while an event loop waits for a failed open, the end of the item
 * or a closed window. After the loop the player is stopped, and the results are turned into output
 * and an exit status, with a CRC-32 check if the item ran to its end.
 */
#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "KindTexts.h"
#include "NameMessages.h"
#include "OpenArchive.h"

#include "core/archive/ItemContentReader.h"
#include "core/media/FFPlayer.h"
#include "core/media/FrameWindow.h"
#include "core/media/ItemInput.h"
#include "core/media/MediaPack.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace arkelo::cli {

namespace {

const QString NullOption = QStringLiteral("null");
const QString ThreadsOption = QStringLiteral("threads");

int DecoderThreads(const CommandLine &command)
{
    // Without --threads, 0 leaves the player every core, while --null uses a single thread.
    if (!command.isSet(ThreadsOption))
        return command.isSet(NullOption) ? 1 : 0;
    bool isNumber = false;
    const int threads = command.value(ThreadsOption).toInt(&isNumber);
    if (!isNumber || threads < 0 || threads > 64)
        throw UsageError(QCoreApplication::translate("PlayCommand", "--threads takes a number from 0 (every core) to 64"));
    return threads;
}

// The CRC-32 of an item played to its end: summed as the player read it, or, where the
// player skipped a part, read again whole.
std::optional<uint32_t> PlayedContentCrc(const ItemInput &played, const ArchiveRef &archive, const TFileInfo &info)
{
    if (std::optional<uint32_t> crc = played.ContentCrc())
        return crc;
    ItemContentReader reader;
    // No value means that no checksum could be computed, and RunPlay then has nothing to compare.
    if (!reader.open(archive, info).ok())
        return std::nullopt;
    std::vector<uint8_t> buffer(1 << 20);
    // The bytes themselves are not needed; reading them to the end, up to 1 MiB at a time, is what
    // makes the reader sum its CRC-32.
    while (reader.read(buffer.data(), static_cast<int32_t>(buffer.size())) > 0) {
    }
    return reader.contentCrc();
}

} // namespace

int RunPlay(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("play ARCHIVE PATH [--null] [--threads N]"),
                        QCoreApplication::translate("PlayCommand",
                                                    "Plays the video or audio item at PATH straight out of the archive: the sound "
                                                    "goes to the\naudio device, the pictures to a plain window (closing it stops). "
                                                    "With --null every frame\nis decoded as fast as possible to nowhere and one "
                                                    "line of figures is printed. An item that is not video or audio\nis refused "
                                                    "(status 1), a damaged one exits with status 2, and one played to its end\n"
                                                    "whose content fails its CRC-32 with status 3."));
    command.addPasswordOption();
    command.addOption(QCommandLineOption(NullOption, QCoreApplication::translate("PlayCommand", "Decode to nowhere as fast as possible.")));
    command.addOption(QCommandLineOption(ThreadsOption,
                                         QCoreApplication::translate("PlayCommand",
                                                                     "Video decoding threads, 0 for every core (default: 1 with "
                                                                     "--null, else 0)."),
                                         QStringLiteral("N")));
    if (!command.parse(arguments, 2, 2))
        return ExitSuccess;
    const bool nullOutput = command.isSet(NullOption);
    // Read before the archive is opened, so that a bad number is reported without a password
    // prompt.
    const int threads = DecoderThreads(command);

    const OpenedArchive archive = OpenArchive(command.positional().front(), command.parser());
    ArchiveNode *root = archive.root();
    const ArchiveNode *node = FindNode(root, command.positional().at(1));
    const QString where = ShownName(DisplayPath(node, root));
    if (node->isContainer())
        throw UsageError(QCoreApplication::translate("PlayCommand", "%1 is a folder; lkbx play plays items").arg(where));
    // Before any decoding: a picture or a text can still look like audio to a probe, which
    // then decodes it for as long as it lasts.
    if (node->kind() != ItemKind::Video && node->kind() != ItemKind::Audio)
        throw CommandFailure(ExitFailure, QCoreApplication::translate("PlayCommand", "%1 is not video or audio (its kind is %2); lkbx play plays only those")
                                              .arg(where, KindName(node->imageIndex())));

    QString reason;
    // Comes after the checks on the node, so refusing a folder or a picture does not need the
    // media libraries, and before the player is made, which does.
    if (!LoadMediaPack(MediaPackFolder(), &reason))
        throw CommandFailure(ExitFailure, reason);

    auto input = std::make_unique<ItemInput>(archive.ref(), node->info());
    // Taken before the pointer is moved into the player, because the error, the byte count and the
    // CRC-32 are read through it after playing.
    const ItemInput &item = *input;  // the player keeps it to the end
    TFFPlayer player;
    player.SetNullOutput(nullOutput);
    player.SetDecoderThreads(threads);
    // The loop is also the context object of the connections below, so Qt runs their handlers in
    // this thread even if a signal is emitted in another one.
    QEventLoop loop;
    bool openFailed = false;
    QObject::connect(&player, &TFFPlayer::OnOpenFailed, &loop, [&] {
        openFailed = true;
        loop.quit();
    });
    TFrameWindow window;
    QTimer windowEvents;
    QObject::connect(&windowEvents, &QTimer::timeout, &loop, [&] {
        // A closed window ends the loop with playedToTheEnd still false, so the CRC-32 of an item
        // stopped halfway is not checked.
        if (!window.Poll())
            loop.quit();
    });
    bool windowTried = false;
    const auto openWindow = [&](int width, int height) {
        // Set before the attempt, not after a success: without a display, the frames that follow
        // would otherwise each try again and print the note again.
        windowTried = true;
        // The timer starts only with an open window, which is then polled every 20 ms.
        if (window.Open(QStringLiteral("lkbx play: ") + DisplayPath(node, root), width, height))
            windowEvents.start(20);
        else
            PrintNote(QCoreApplication::translate("PlayCommand", "%1: no display to show the pictures on; playing the sound only").arg(where));
    };
    QObject::connect(&player, &TFFPlayer::OnFileOpen, &loop, [&](qint64, int frameWidth, int frameHeight) {
        // A width of 0 means there is no picture or its size is not known yet; the sink below
        // opens the window if a frame does come.
        if (!nullOutput && frameWidth > 0)
            openWindow(frameWidth, frameHeight);
    });
    // Some containers (FLV) tell the picture's size only in its frames: the window then
    // opens at the first one.
    struct FirstFrameOpens final : VideoSink {
        // A member of a local class cannot use the variables of the function around it, so the
        // sink calls a lambda that captures them.
        std::function<void(const QImage &, QSize, double)> show;
        void ShowFrame(const QImage &frame, QSize sourceSize, double displayAspect) override
        {
            show(frame, sourceSize, displayAspect);
        }
    } sink;
    sink.show = [&](const QImage &frame, QSize sourceSize, double displayAspect) {
        if (!windowTried)
            openWindow(sourceSize.width(), sourceSize.height());
        window.ShowFrame(frame, sourceSize, displayAspect);
    };
    bool playedToTheEnd = false;
    QObject::connect(&player, &TFFPlayer::OnState, &loop, [&](TPlayState state) {
        if (state == TPlayState::psEnd) {
            playedToTheEnd = true;
            loop.quit();
        }
    });
    QElapsedTimer clock;
    // Started before TryOpen, so the time printed with --null includes opening the item.
    clock.start();
    player.TryOpen(std::move(input), ItemInput::NameHint, nullOutput ? nullptr : &sink);
    loop.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // Must come before the counts and the item are read, and before this function leaves: sink and
    // window are declared after the player and so are destroyed before it, and no frame may reach
    // them then.
    player.Stop(true);

    if (openFailed) {
        // An error of the archive itself, such as damage, is thrown with its own status; if there
        // is none, the bytes could be read but did not play. The path is put together anew from
        // unescaped names, since ThrowOnError escapes its context and would do it twice to
        // "where".
        ThrowOnError(item.OpenError(), QStringLiteral("%1: %2").arg(archive.fileName, DisplayPath(node, root)));
        throw CommandFailure(ExitBadArchive,
                             QCoreApplication::translate("PlayCommand", "%1: no audio or video that plays (damaged, or not a media file)").arg(where));
    }
    if (nullOutput) {
        const NullOutputCounts counts = player.NullCounts();
        // Printed before the CRC-32 check, so the figures appear even when that fails. The decoded
        // duration is in microseconds: 2500000 is shown as 2.500 s.
        PrintLine(QStringLiteral("frames %1 decoded %2 s time %3 s read %4 of %5 bytes")
                      .arg(counts.VideoFrames)
                      .arg(static_cast<double>(counts.DecodedDuration) / 1e6, 0, 'f', 3)
                      .arg(seconds, 0, 'f', 3)
                      .arg(item.BytesRead())
                      .arg(node->info().FileSize));
    }
    if (playedToTheEnd) {
        const std::optional<uint32_t> crc = PlayedContentCrc(item, archive.ref(), node->info());
        // Both sums are printed as eight hex digits with leading zeros, so 0x1a2b reads 00001a2b.
        if (crc && *crc != node->info().FileCRC32)
            throw CommandFailure(ExitCrcMismatch,
                                 QCoreApplication::translate("PlayCommand",
                                                             "%1: CRC-32 mismatch (%2 recorded, %3 computed): what played may differ "
                                                             "from the original file")
                                     .arg(where)
                                     .arg(node->info().FileCRC32, 8, 16, QLatin1Char('0'))
                                     .arg(*crc, 8, 16, QLatin1Char('0')));
    }
    // An item that played well still gives ExitBadArchive if the node table was damaged.
    return archive.exitStatus(ExitSuccess);
}

} // namespace arkelo::cli

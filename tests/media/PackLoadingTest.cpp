/*
 * Drives the pack loader through a series of folders it must refuse, then through the built pack,
 * within one process. After each refusal a new decoder must stay inert: no file opens, no stream,
 * no frame, no length. The same video then opens once the pack is loaded, which shows that the
 * earlier failures came from the absent pack and not from the file.
 */
#include "MediaFixtures.h"
#include "core/media/FFDecoder.h"
#include "core/media/MediaPack.h"
#include "core/media/MediaPackApi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace arkelo {
namespace {

using test::BuiltPackFolder;
using test::MakeMedia;
using test::ScratchPath;

// A null `content` leaves the folder empty; otherwise the bytes are written under the name the
// loader looks for, so the refusal is about the content and not the name.
QString FolderWithFile(const QString &folderName, const QByteArray *content)
{
    const QString folder = ScratchPath(folderName);
    QDir().mkpath(folder);
    if (content) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(mediapack::PackFileName)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*content);
    }
    return folder;
}

// One test, because loading is once per process: every refusal has to come before the
// pack loads, and after it no other folder matters.
TEST(MediaPackLoading, RefusesWhatIsNoPackThenLoadsOnce)
{
    ASSERT_FALSE(MediaPackLoaded()) << "another test of this process loaded the pack first";
    // The ffmpeg tool runs as its own process, so the video can be made before any pack is loaded.
    const QString video = MakeMedia(QStringLiteral("loading.mp4"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=64x48:rate=25"), QStringLiteral("-t"),
                                     QStringLiteral("0.2")});
    const QByteArray garbage("this is no shared library");

    const struct {
        const char *what;
        QString folder;
        // A fragment looked for in the loader's message, so that each case fails for its own cause
        // and not merely fails.
        const char *reason;
    } refusals[] = {
        {"missing folder", ScratchPath(QStringLiteral("no-such-folder")), "does not exist"},
        {"folder without the pack", FolderWithFile(QStringLiteral("empty"), nullptr), "does not exist"},
        {"file that is no library", FolderWithFile(QStringLiteral("garbage"), &garbage), "does not load"},
        {"library without the entry", QStringLiteral(ARKELO_NOT_A_PACK_DIR), "is not a media pack"},
        {"pack of another version", QStringLiteral(ARKELO_OTHER_VERSION_PACK_DIR), "interface version"},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        QString reason;
        EXPECT_FALSE(LoadMediaPack(refusal.folder, &reason));
        EXPECT_TRUE(reason.contains(QString::fromLatin1(refusal.reason))) << reason.toStdString();
        EXPECT_FALSE(MediaPackLoaded());
        EXPECT_FALSE(TFFDecoder::AVLibLoaded());

        TFFDecoder decoder;
        EXPECT_FALSE(decoder.LoadFile(video));
        EXPECT_EQ(decoder.VideoStreamCount(), 0);
        EXPECT_FALSE(decoder.Decode(-1));
        QImage frame;
        EXPECT_FALSE(decoder.CopyToBitmap(frame));
        EXPECT_EQ(decoder.FileStreamInfo().Duration, NoMediaTime);
    }

    // Loaded through the decoder's own entry, then checked through MediaPackLoaded: both must see
    // the same process-wide state.
    ASSERT_TRUE(TFFDecoder::LoadAVLib(BuiltPackFolder()));
    EXPECT_TRUE(MediaPackLoaded());
    QString reason;
    // The folder refused in the first case now gives true.
    EXPECT_TRUE(LoadMediaPack(ScratchPath(QStringLiteral("no-such-folder")), &reason)) << "loaded stays loaded";
    TFFDecoder decoder;
    EXPECT_TRUE(decoder.LoadFile(video));
}

} // namespace
} // namespace arkelo

/*
 * Helpers for the window tests: they write settings and sample content, read files and node names
 * back, and run the event loop until a browser panel's decode has ended. The panel waits share one
 * template.
 */
#include "GuiTestSupport.h"

#include "core/archive/ArchiveTree.h"
#include "gui/common/PictureDecode.h"
#include "gui/common/Settings.h"
#include "gui/common/TextDecode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace arkelo::test {

void WriteQuietSettings(const QString &extra)
{
    QFile file(SettingsFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        // When `extra` sets DoNotDisplay itself, the default line is left out, so the key is not
        // written twice.
        const QString quiet = extra.contains(u"DoNotDisplay") ? QString() : QStringLiteral("DoNotDisplay=1\n");
        file.write((QStringLiteral("[General]\n") + quiet + extra).toUtf8());
    }
}

QByteArray ContentOf(const QString &name, int size)
{
    QByteArray bytes;
    // `name` must not be empty, or this loop would not end. "ab" with size 5 grows to "ababab" and
    // is cut to "ababa".
    while (bytes.size() < size)
        bytes += name.toUtf8();
    return bytes.left(size);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList ChildNames(const ArchiveNode *node)
{
    QStringList names;
    for (int row = 0; row < node->childCount(); ++row)
        names << node->child(row)->name();
    return names;
}

namespace {

template <typename Decode>
void waitForRead(const Decode &decode)
{
    QElapsedTimer waited;
    waited.start();
    // Processing events lets the result arrive; the time limit turns a stuck read into a test
    // failure.
    while (decode.pending() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(decode.pending()) << "the read never ended";
}

} // namespace

void WaitForPhotoPanel(const TArchiveBrowser &browser)
{
    waitForRead(*browser.photoDecode());
}

void WaitForVideoPanel(const TArchiveBrowser &browser)
{
    waitForRead(*browser.previewDecode());
}

void WaitForTextPanel(const TArchiveBrowser &browser)
{
    waitForRead(*browser.textDecode());
}

} // namespace arkelo::test

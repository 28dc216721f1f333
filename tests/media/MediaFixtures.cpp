/*
 * Makes test media by running the ffmpeg tool into one temporary folder and hands out paths there.
 * The file name is the cache key: a second request for a name returns the existing file, whatever
 * its arguments. A separate helper polls a condition while serving Qt events.
 */
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace arkelo::test {

namespace {

const QTemporaryDir &ScratchFolder()
{
    // Created on first use and shared by all callers; its destructor removes the folder when the
    // process exits normally.
    static const QTemporaryDir folder;
    return folder;
}

} // namespace

QString BuiltPackFolder()
{
    return QStringLiteral(ARKELO_MEDIA_PACK_DIR);
}

QString ScratchPath(const QString &name)
{
    return ScratchFolder().filePath(name);
}

QString MakeMedia(const QString &name, const QStringList &arguments)
{
    const QString path = ScratchPath(name);
    if (QFileInfo::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                             QStringLiteral("-y")}
                     + arguments + QStringList{path});
    const bool finished = ffmpeg.waitForFinished(60000);
    if (!finished || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not make " << name.toStdString() << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

bool WaitUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // milliseconds.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

} // namespace arkelo::test

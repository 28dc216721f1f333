/*
 * Finds the per-user state folder and handles the files in it: written by replacement, and zeroed
 * before removal.
 */
#include "StateFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <unistd.h>

namespace arkelo {

QString StateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path would depend on the working directory, so it is ignored like an empty one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = base + QStringLiteral("/Arkelo");
    // Permissions are set only on creation; an existing folder keeps its own.
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

bool WriteStateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write returns before commit(), so the previous file stays untouched.
    return file.write(bytes) == bytes.size() && file.commit();
}

void WipeStateFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return;
    // Sealed already; the zeros only keep the old bytes from lingering in the blocks.
    if (file.open(QIODevice::ReadWrite)) {
        // ReadWrite keeps the length, whereas WriteOnly would truncate first and leave size() at
        // 0.
        file.write(QByteArray(file.size(), '\0'));
        file.flush();
        ::fsync(file.handle());
        file.close();
    }
    file.remove();
}

} // namespace arkelo

/*
 * Finds the pack library in a folder, loads it, and publishes its function table for the process.
 * LoadMediaPack checks folder, file, load, entry function and version in that order, and each
 * failure gives its own reason. Loading runs under a mutex, while the getters read the atomic
 * pointer without it.
 */
#include "MediaPack.h"

#include "LoadedPack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <atomic>
#include <mutex>

namespace arkelo {

namespace {

std::mutex loadMutex;
std::atomic<const mediapack::PackTable *> loadedTable{nullptr};

void SetReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

} // namespace

QString MediaPackFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/LibAV");
}

bool MediaPackLoaded()
{
    return loadedTable.load() != nullptr;
}

bool LoadMediaPack(const QString &folder, QString *reason)
{
    std::lock_guard lock(loadMutex);
    // Tested under the lock, so a thread that waited for another's successful load returns here;
    // `folder` is then not looked at.
    if (MediaPackLoaded())
        return true;

    if (!QFileInfo(folder).isDir()) {
        SetReason(reason, QStringLiteral("media pack folder %1 does not exist").arg(folder));
        return false;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(mediapack::PackFileName));
    if (!QFileInfo::exists(path)) {
        SetReason(reason, QStringLiteral("media pack %1 does not exist").arg(path));
        return false;
    }
    // Every symbol resolved now, so that a library missing one fails here and not mid-call.
    // The library stays loaded for the rest of the process: QLibrary's destructor keeps it.
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        SetReason(reason, QStringLiteral("media pack %1 does not load: %2").arg(path, library.errorString()));
        return false;
    }
    // A library without the entry gives a null pointer here, handled below like an entry that
    // returns no table.
    const auto entry = reinterpret_cast<mediapack::PackEntry>(library.resolve(mediapack::PackEntryName));
    const mediapack::PackTable *table = entry ? entry() : nullptr;
    if (!table) {
        library.unload();
        SetReason(reason, QStringLiteral("%1 is not a media pack (no %2)")
                              .arg(path, QString::fromLatin1(mediapack::PackEntryName)));
        return false;
    }
    if (table->version != mediapack::PackApiVersion) {
        // Copied before the unload, because the table comes from the library and may go with it.
        const uint32_t version = table->version;
        library.unload();
        SetReason(reason, QStringLiteral("media pack %1 has interface version %2, this program needs %3")
                              .arg(path)
                              .arg(version)
                              .arg(mediapack::PackApiVersion));
        return false;
    }
    // Stored last: other threads see either null or a table whose version matched. A failed try
    // leaves it null, so a later call can try again.
    loadedTable.store(table);
    return true;
}

const mediapack::PackTable *media_detail::LoadedPackTable()
{
    return loadedTable.load();
}

} // namespace arkelo

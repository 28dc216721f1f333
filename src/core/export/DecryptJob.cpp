#include "DecryptJob.h"

#include "DiskEntry.h"
#include "ItemPrefetch.h"
#include "ItemToDisk.h"
#include "OutputBatch.h"
#include "OutputFolder.h"
#include "SafeName.h"
#include "core/archive/EngineErrors.h"
#include "core/archive/NameRules.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <set>

namespace arkelo {

int DecryptJobResult::count(DecryptedFile::Outcome outcome) const
{
    return static_cast<int>(std::ranges::count_if(files, [&](const DecryptedFile &f) { return f.outcome == outcome; }));
}

namespace {

class DecryptJob {
public:
    DecryptJob(const ArchiveRef &archive, const std::vector<const ArchiveNode *> &roots, const DecryptJobCallbacks &callbacks,
               DecryptJobResult &result)
        : m_archiveRef(archive)
        , m_callbacks(callbacks)
        , m_result(result)
        , m_archive(IdentityOfFile(archive.fileName))
        , m_prefetch(archive, ItemsInJobOrder(roots))
    {
    }

    // The folder steps of one root, walked with an explicit stack: a hostile table can nest
    // folders 20000 deep. A step's depth is the level of m_levels its node goes in.
    void run(const ArchiveNode *root)
    {
        struct Step {
            const ArchiveNode *node;
            size_t depth;
        };
        std::vector<Step> pending{{root, 0}};
        while (!pending.empty() && !stopped()) {
            const Step step = pending.back();
            pending.pop_back();
            if (!climbTo(step.depth))
                return;
            if (step.node->isItem()) {
                decryptItem(step.node);
                continue;
            }
            // A root folder's contents go into the chosen directory itself.
            if (step.node != root && !enter(diskName(step.node)))
                return;
            for (int i = step.node->childCount() - 1; i >= 0; --i)
                pending.push_back({step.node->child(i), m_levels.size() - 1});
        }
    }

    // Opens the chosen directory, made with any missing parents; false when it cannot be.
    bool open(const QString &directory)
    {
        try {
            std::shared_ptr<const OutputFolder> chosen = OutputFolder::MakeChosen(directory);
            m_levels.push_back({chosen, chosen->identity(), directory});
            return true;
        } catch (const EFileError &) {
            failDirectory(directory, {});
            return false;
        }
    }

    bool stopped() const
    {
        return !m_result.error.ok() || m_outputs.failed()
            || (m_callbacks.cancel && m_callbacks.cancel->load(std::memory_order_relaxed));
    }

    // Puts the finished files in place and waits for it: at the end of the job (call it
    // then, after a cancel or an error too, which keep the files finished before them),
    // before an item could take the name of one still waiting, and before an existing
    // entry is judged by what the job wrote.
    void putOutputsInPlace()
    {
        try {
            for (const FileIdentity &identity : m_outputs.putInPlace())
                m_written.insert(identity);
        } catch (...) {
            keepFirstError();
        }
    }

private:
    // A full batch goes into place while the next items are decrypted.
    void putOutputsInPlaceLater()
    {
        try {
            m_outputs.putInPlaceLater();
        } catch (...) {
            keepFirstError();
        }
    }

    void keepFirstError()
    {
        if (m_result.error.ok() || m_result.error.code == ArchiveErrorCode::Cancelled)
            m_result.error = ErrorFromCurrentException();
    }

    QString diskName(const ArchiveNode *node)
    {
        const QString safe = SafeDiskName(node->name());
        if (safe != node->name())
            m_result.renamed.push_back({node, node->name(), safe});
        return safe;
    }

    // Goes into the folder `name` of the current directory, made when missing. A link in
    // the way, to a directory or not, is never gone through: it could lead out of the chosen
    // directory.
    bool enter(const QString &name)
    {
        const QString path = m_levels.back().path + u'/' + name;
        // Paths are only told now; a tree no other program could reach by path is refused
        // where the system would have refused it.
        if (QFile::encodeName(path).size() >= PATH_MAX) {
            failDirectory(path, QStringLiteral("its path is too long"));
            return false;
        }
        DiskEntry::Kind found = DiskEntry::Kind::None;
        std::shared_ptr<const OutputFolder> folder = m_levels.back().folder->child(name, found);
        if (!folder) {
            failDirectory(path, found == DiskEntry::Kind::Link ? QStringLiteral("a symbolic link is in the way") : QString());
            return false;
        }
        // Deep trees keep only the nearest levels open; climbTo() opens the others again.
        if (m_levels.size() >= OpenLevels)
            m_levels[m_levels.size() - OpenLevels].folder.reset();
        m_levels.push_back({folder, folder->identity(), path});
        return true;
    }

    // Goes back up to the level `depth`, through "..": the folder reached must be the one
    // left, or a folder of the job was moved meanwhile and the job ends.
    bool climbTo(size_t depth)
    {
        while (m_levels.size() > depth + 1) {
            Level &above = m_levels[m_levels.size() - 2];
            if (!above.folder)
                above.folder = m_levels.back().folder->parent(above.path, above.identity);
            if (!above.folder) {
                m_result.error = MakeArchiveError(ArchiveErrorCode::FileSystem,
                                                  QStringLiteral("cannot go back to the directory \"%1\": a folder below it was moved away while the job ran")
                                                      .arg(above.path));
                return false;
            }
            m_levels.pop_back();
        }
        return true;
    }

    void failDirectory(const QString &directory, const QString &reason)
    {
        QString message = QStringLiteral("cannot create the directory \"%1\"").arg(directory);
        if (!reason.isEmpty())
            message += QStringLiteral(": ") + reason;
        m_result.error = MakeArchiveError(ArchiveErrorCode::FileSystem, message);
        m_result.failedDirectory = directory;
    }

    void progress()
    {
        if (m_callbacks.onProgress)
            m_callbacks.onProgress(m_done, m_result.total);
    }

    // The overwrite rule for an existing file: true to write it.
    bool decideOverwrite(const QString &path)
    {
        if (m_choice == TOverwriteChoice::ocAsk || m_choice == TOverwriteChoice::ocOverwrite || m_choice == TOverwriteChoice::ocSkip) {
            const std::optional<TOverwriteChoice> answer =
                m_callbacks.askOverwrite ? m_callbacks.askOverwrite(path) : std::optional(TOverwriteChoice::ocSkip);
            if (!answer || *answer == TOverwriteChoice::ocAsk) {
                m_result.error = MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
                return false;
            }
            m_choice = *answer;
        }
        return m_choice == TOverwriteChoice::ocOverwrite || m_choice == TOverwriteChoice::ocOverwriteAll;
    }

    // Why the entry must not be replaced, if it must not.
    std::optional<DivertedFile::Reason> protectedBy(const DiskEntry &entry) const
    {
        if (!entry.exists())
            return std::nullopt;
        if (entry.identity == m_archive)
            return DivertedFile::Reason::Archive;
        if (m_written.contains(entry.identity))
            return DivertedFile::Reason::EarlierOutput;
        return std::nullopt;
    }

    // The first of name, "name (1)", "name (2)"... that no entry of the folder has; hidden
    // entries and dangling links count.
    static QString freeName(const OutputFolder &folder, const QString &name)
    {
        return MakeUniqueName(name, TakenNames(folder.entryNames()));
    }

    void decryptItem(const ArchiveNode *node)
    {
        const std::shared_ptr<const OutputFolder> folder = m_levels.back().folder;
        const TFileInfo &info = node->info();
        const int64_t share = std::max<int64_t>(info.FileEncryptSize, 0);
        QString name = diskName(node);
        QString path = folder->path() + u'/' + name;
        if (m_outputs.holds(path))
            putOutputsInPlace();
        DiskEntry entry = folder->entry(name);
        if (entry.exists() && m_outputs.placing()) {
            putOutputsInPlace();
            entry = folder->entry(name);
        }
        if (const std::optional<DivertedFile::Reason> reason = protectedBy(entry)) {
            // The free name is chosen among what is on disk, so nothing may still wait.
            putOutputsInPlace();
            const QString intended = path;
            name = freeName(*folder, name);
            path = folder->path() + u'/' + name;
            m_result.diverted.push_back({node, intended, path, *reason});
            entry = folder->entry(name);
        }
        if (m_callbacks.onFile)
            m_callbacks.onFile(path);

        if (entry.kind == DiskEntry::Kind::Directory) {
            m_result.files.push_back({node, path, DecryptedFile::Outcome::Blocked, 0,
                                      MakeArchiveError(ArchiveErrorCode::FileSystem,
                                                       QStringLiteral("\"%1\" is a directory; the item is not decrypted").arg(path))});
            finishItem(share);
            return;
        }
        if (entry.exists() && !decideOverwrite(path)) {
            if (!m_result.error.ok())
                return;
            m_result.files.push_back({node, path, DecryptedFile::Outcome::Skipped, 0, {}});
            finishItem(share);
            return;
        }

        ContentProgress itemProgress;
        itemProgress.cancel = m_callbacks.cancel;
        if (m_callbacks.onProgress)
            itemProgress.onChunk = [&](int64_t written, int64_t) {
                m_callbacks.onProgress(m_done + std::min(ContentRegionSize(written), share), m_result.total);
            };
        ContentDecryption content;
        std::unique_ptr<PendingOutputFile> output;
        try {
            output = std::make_unique<PendingOutputFile>(folder, name);
            if (std::optional<ItemPrefetch::Item> ahead = m_prefetch.take(node)) {
                content = writeDecrypted(*ahead, output->stream(), itemProgress);
                m_prefetch.giveBack(std::move(ahead->content));
            } else {
                content = DecryptItemToOutput(m_archiveRef, *output, info, itemProgress);
            }
        } catch (...) {
            content.error = ErrorFromCurrentException();
        }
        switch (content.error.code) {
        case ArchiveErrorCode::None:
            m_outputs.add(std::move(output), info.FileSize);
            // A file about to be warned about should be there to look at.
            if (!content.crcMatches)
                putOutputsInPlace();
            else if (m_outputs.full())
                putOutputsInPlaceLater();
            m_result.files.push_back({node, path, content.crcMatches ? DecryptedFile::Outcome::Written : DecryptedFile::Outcome::CrcMismatch,
                                      content.crc32, {}});
            break;
        case ArchiveErrorCode::DamagedRecord:
        case ArchiveErrorCode::ShortFile:
            m_result.files.push_back({node, path, DecryptedFile::Outcome::Damaged, 0, content.error});
            break;
        default:  // cancelled, or the file system failed: the job ends
            m_result.error = content.error;
            return;
        }
        finishItem(share);
    }

    // An item read ahead, written as DecryptItemToOutput would have written it.
    static ContentDecryption writeDecrypted(const ItemPrefetch::Item &item, Stream &output, const ContentProgress &progress)
    {
        if (progress.cancel && progress.cancel->load(std::memory_order_relaxed))
            return {MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"))};
        const int64_t size = item.content.size();
        output.writeBuffer(item.content.constData(), size);
        if (progress.onChunk && size > 0)
            progress.onChunk(size, size);
        return item.decryption;
    }

    // The item's outcome is in m_result.files: tell it, and count its bytes as done.
    void finishItem(int64_t bytes)
    {
        if (m_callbacks.onFileDone)
            m_callbacks.onFileDone(m_result.files.back());
        if (__builtin_add_overflow(m_done, bytes, &m_done))
            m_done = m_result.total;
        progress();
    }

    const ArchiveRef &m_archiveRef;
    const DecryptJobCallbacks &m_callbacks;
    DecryptJobResult &m_result;
    TOverwriteChoice m_choice = TOverwriteChoice::ocAsk;
    int64_t m_done = 0;
    // The chosen directory, then each folder down to the one the job is in.
    struct Level {
        std::shared_ptr<const OutputFolder> folder;  // null once let go of
        FileIdentity identity;
        QString path;
    };
    static constexpr size_t OpenLevels = 32;
    std::vector<Level> m_levels;
    const std::optional<FileIdentity> m_archive;
    std::set<FileIdentity> m_written;
    OutputBatch m_outputs;
    ItemPrefetch m_prefetch;
};

} // namespace

DecryptJobResult RunDecryptJob(const ArchiveRef &archive, const std::vector<const ArchiveNode *> &roots,
                               const QString &directory, const DecryptJobCallbacks &callbacks)
{
    DecryptJobResult result;
    for (const ArchiveNode *root : roots)
        if (root)
            TotalEncryptSize(root, result.total);
    DecryptJob job(archive, roots, callbacks, result);
    if (std::ranges::any_of(roots, [](const ArchiveNode *root) { return root != nullptr; })
        && job.open(QDir::cleanPath(directory))) {
        for (const ArchiveNode *root : roots) {
            if (job.stopped())
                break;
            if (root)
                job.run(root);
        }
    }
    job.putOutputsInPlace();
    if (result.error.ok() && callbacks.cancel && callbacks.cancel->load())
        result.error = MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
    return result;
}

} // namespace arkelo

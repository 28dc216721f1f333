#include "DecryptJob.h"

#include "DiskEntry.h"
#include "ItemPrefetch.h"
#include "OutputBatch.h"
#include "SafeName.h"
#include "core/archive/ItemContent.h"
#include "core/archive/ArchiveIo.h"
#include "core/archive/NameRules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace arkelo {

int DecryptJobResult::count(DecryptedFile::Outcome outcome) const
{
    return static_cast<int>(std::ranges::count_if(files, [&](const DecryptedFile &f) { return f.outcome == outcome; }));
}

namespace {

class DecryptJob {
public:
    DecryptJob(const QString &archiveFileName, const QString &password, const std::vector<const ArchiveNode *> &roots,
               const DecryptJobCallbacks &callbacks, DecryptJobResult &result)
        : m_archiveFileName(archiveFileName)
        , m_password(password)
        , m_callbacks(callbacks)
        , m_result(result)
        , m_archive(IdentityOfFile(archiveFileName))
        , m_prefetch(archiveFileName, password, ItemsInJobOrder(roots))
    {
    }

    // The folder step for one root, walked with an explicit stack: a hostile table can nest
    // folders 20000 deep.
    void run(const ArchiveNode *root, const QString &directory)
    {
        struct Step {
            const ArchiveNode *node;
            QString directory;
        };
        std::vector<Step> pending{{root, directory}};
        while (!pending.empty() && !stopped()) {
            const Step step = std::move(pending.back());
            pending.pop_back();
            if (!makeDirectory(step.directory, step.directory == directory))
                return;
            if (step.node->isItem()) {
                decryptItem(step.node, step.directory);
                continue;
            }
            for (int i = step.node->childCount() - 1; i >= 0; --i) {
                const ArchiveNode *child = step.node->child(i);
                pending.push_back({child, child->isItem() ? step.directory : step.directory + u'/' + diskName(child)});
            }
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
            for (const QString &path : m_outputs.putInPlace())
                m_written.insert(LookUpDiskEntry(path).identity);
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
            m_result.error = archive_detail::CurrentExceptionAsError();
    }

    QString diskName(const ArchiveNode *node)
    {
        const QString safe = SafeDiskName(node->name());
        if (safe != node->name())
            m_result.renamed.push_back({node, node->name(), safe});
        return safe;
    }

    // The chosen directory may be a link and is made with its parents. Below it a link, to
    // a directory or not, is never gone through: it could lead out of the chosen directory.
    bool makeDirectory(const QString &directory, bool chosen)
    {
        // Items of one folder come one after another; their folder is looked at once.
        if (directory == m_madeDirectory)
            return true;
        const DiskEntry::Kind kind = chosen ? madeWithParents(directory) : madeBelowTheChosen(directory);
        if (kind == DiskEntry::Kind::Directory) {
            m_madeDirectory = directory;
            return true;
        }
        const QString message = kind == DiskEntry::Kind::Link
            ? QStringLiteral("cannot create the directory \"%1\": a symbolic link is in the way")
            : QStringLiteral("cannot create the directory \"%1\"");
        m_result.error = MakeArchiveError(ArchiveErrorCode::FileSystem, message.arg(directory));
        m_result.failedDirectory = directory;
        return false;
    }

    static DiskEntry::Kind madeWithParents(const QString &directory)
    {
        const bool made = QFileInfo(directory).isDir() || (QDir().mkpath(directory) && QFileInfo(directory).isDir());
        return made ? DiskEntry::Kind::Directory : DiskEntry::Kind::Other;
    }

    // The job made or found the parent before, so only the last level is looked at.
    static DiskEntry::Kind madeBelowTheChosen(const QString &directory)
    {
        if (const DiskEntry entry = LookUpDiskEntry(directory); entry.exists())
            return entry.kind;
        QDir().mkdir(directory);
        return LookUpDiskEntry(directory).kind;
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

    // The first of name, "name (1)", "name (2)"... that no entry of the directory has;
    // hidden entries and dangling links count.
    static QString freeName(const QString &directory, const QString &name)
    {
        const QStringList entries =
            QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return MakeUniqueName(name, TakenNames(entries));
    }

    void decryptItem(const ArchiveNode *node, const QString &directory)
    {
        const TFileInfo &info = node->info();
        const int64_t share = std::max<int64_t>(info.FileEncryptSize, 0);
        const QString name = diskName(node);
        QString path = directory + u'/' + name;
        if (m_outputs.holds(path))
            putOutputsInPlace();
        DiskEntry entry = LookUpDiskEntry(path);
        if (entry.exists() && m_outputs.placing()) {
            putOutputsInPlace();
            entry = LookUpDiskEntry(path);
        }
        if (const std::optional<DivertedFile::Reason> reason = protectedBy(entry)) {
            // The free name is chosen among what is on disk, so nothing may still wait.
            putOutputsInPlace();
            const QString intended = path;
            path = directory + u'/' + freeName(directory, name);
            m_result.diverted.push_back({node, intended, path, *reason});
            entry = LookUpDiskEntry(path);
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
            output = std::make_unique<PendingOutputFile>(path);
            if (std::optional<ItemPrefetch::Item> ahead = m_prefetch.take(node)) {
                content = writeDecrypted(*ahead, output->stream(), itemProgress);
                m_prefetch.giveBack(std::move(ahead->content));
            } else {
                content = DecryptItemToOutput(m_archiveFileName, m_password, *output, info, itemProgress);
            }
        } catch (...) {
            content.error = archive_detail::CurrentExceptionAsError();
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

    const QString &m_archiveFileName;
    const QString &m_password;
    const DecryptJobCallbacks &m_callbacks;
    DecryptJobResult &m_result;
    TOverwriteChoice m_choice = TOverwriteChoice::ocAsk;
    int64_t m_done = 0;
    QString m_madeDirectory;  // the directory made or found last
    const std::optional<FileIdentity> m_archive;
    std::set<FileIdentity> m_written;
    OutputBatch m_outputs;
    ItemPrefetch m_prefetch;
};

} // namespace

DecryptJobResult RunDecryptJob(const QString &archiveFileName, const QString &password,
                               const std::vector<const ArchiveNode *> &roots, const QString &directory,
                               const DecryptJobCallbacks &callbacks)
{
    DecryptJobResult result;
    for (const ArchiveNode *root : roots)
        if (root)
            TotalEncryptSize(root, result.total);
    DecryptJob job(archiveFileName, password, roots, callbacks, result);
    const QString target = QDir::cleanPath(directory);
    for (const ArchiveNode *root : roots) {
        if (job.stopped())
            break;
        if (root)
            job.run(root, target);
    }
    job.putOutputsInPlace();
    if (result.error.ok() && callbacks.cancel && callbacks.cancel->load())
        result.error = MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
    return result;
}

} // namespace arkelo

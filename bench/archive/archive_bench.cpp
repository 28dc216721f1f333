// The archive group's in-process figures:
// - opening a 20,000-node archive (node table read, every name decoded, the tree built)
//   against reading the 13.6 MB node table area raw;
// - random 4 KiB reads through the plaintext reader against pread of the plaintext file.
// Usage: archive_bench WORK_DIR (files are made there and removed again), or
//        archive_bench make-full ARCHIVE NODES (an archive of that many nodes, for run.sh).

#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/archive/ItemContentReader.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/file/Stream.h"

#include "Timing.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <random>
#include <string>
#include <stdexcept>

namespace arkelo::bench {
namespace {

// Creating, encoding names, loading and importing all go through this one password. An archive
// written by make-full carries it too, so whoever opens that file has to give the same one.
const QString Password = QStringLiteral("bench-password");

// An ArchiveError tests true when it holds a failure. Turning it into an exception lets the set-up
// steps be written in a row; main catches it, prints the step's name with the message and exits
// with 1.
void check(const ArchiveError &error, const char *what)
{
    if (error)
        throw std::runtime_error(std::string(what) + ": " + error.message.toStdString());
}

// Root, 100 folders, and items below them up to `nodes` nodes, with names of everyday length.
void makeFullArchive(const QString &fileName, int nodes = MaxArchiveNodes)
{
    // CreateArchive makes the file, then the nodes are added to this tree in memory only. Nothing
    // of them is in the file until SaveNodeTable at the end.
    ArchiveTree tree;
    check(CreateArchive(MakeArchiveRef(fileName, Password), tree), "create");
    const auto codecKeys = KeysOfPassword(Password);
    const NodeNameCodec codec(*codecKeys);
    // A full folder adds 200 nodes, itself and 199 items, so 100 of them give 20,000 beside the
    // root. The nodeCount test in both loops stops at the limit: with nodes = 500 the third folder
    // stays partly filled. Asking for more than the loops can make gives no more nodes.
    for (int f = 0; f < 100 && tree.nodeCount() < nodes; ++f) {
        const QString folderName = QStringLiteral("Holiday %1 by the sea").arg(2000 + f);
        TFileInfo folder = NewFolderRecord();
        check(codec.encode(folderName, folder), "name");
        ArchiveNode *parent = tree.addNode(tree.root(), folderName, folder);
        for (int i = 0; i < 199 && tree.nodeCount() < nodes; ++i) {
            // Folder 3, item 7 becomes 003007. The item number stays below 1000, so no two items
            // get the same name.
            const QString name = QStringLiteral("IMG_%1 family picture.jpg").arg(f * 1000 + i, 6, 10, QLatin1Char('0'));
            TFileInfo item = NewItemRecord(ItemKind::Photo);
            // Empty, as an empty file is stored: its region starts where the payload does.
            item.FilePostion = DataStartPosition;
            item.FileEncryptSize = ContentRegionSize(0);
            // The codec writes the encoded name into the record, so this has to come before
            // addNode, which is given the finished record.
            check(codec.encode(name, item), "name");
            tree.addNode(parent, name, item);
        }
    }
    check(SaveNodeTable(tree, fileName), "save");
}

void benchOpen(const QString &work)
{
    const QString fileName = work + QStringLiteral("/full.lkbx");
    makeFullArchive(fileName);
    const std::string path = QFile::encodeName(fileName).toStdString();
    // Allocated and zeroed outside the timed call, so the raw contender pays for opening and
    // reading, not for getting memory.
    std::vector<uint8_t> raw(static_cast<size_t>(NodeTableAreaSize));
    std::vector<Contender> contenders{
        {"LoadNodeTable, 20,000 nodes", [&] {
             // A new tree for each call, so the time covers building it from nothing and freeing
             // it again. The count is compared because a load that stopped early would look fast.
             ArchiveTree tree;
             if (!LoadNodeTable(tree, MakeArchiveRef(fileName, Password)).ok() || tree.nodeCount() != MaxArchiveNodes)
                 throw std::runtime_error("the full archive did not load");
             keep(tree.nodeCount());
         }},
        {"raw read of the table area", [&] {
             // The file is opened inside the timed call because LoadNodeTable, given only a
             // reference with the file name, has to open it as well.
             FileStream file(path, FileStream::Mode::ReadOnly);
             keep(file.readAt(NodeTablePosition, raw.data(), NodeTableAreaSize));
         }},
    };
    measure(contenders, 9, 0.02);
    std::printf("open a 20,000-node archive (hot cache):\n");
    for (const Contender &c : contenders)
        std::printf("  %-30s %8.2f ms\n", c.name.c_str(), c.nsPerCall / 1e6);
    // Load time over raw time, so lower is better: 30 ms against 12 ms prints 2.50. The indexes
    // rely on the order of the list above.
    std::printf("ratio open_table_time_vs_raw_read %.2f target <= 3.0\n", contenders[0].nsPerCall / contenders[1].nsPerCall);
    QFile::remove(fileName);
}

void benchRandomReads(const QString &work)
{
    constexpr int64_t ItemSize = 64 << 20;
    constexpr int32_t ReadSize = 4096;
    const QString plainName = work + QStringLiteral("/plain.bin");
    const QString archiveName = work + QStringLiteral("/reader.lkbx");
    {
        std::mt19937_64 random(7);
        // 131,072 words of 8 bytes are 1 MiB, so 64 rounds write exactly ItemSize. Another item
        // size has to stay a multiple of the block, or the file comes out longer than the offsets
        // assume.
        std::vector<uint64_t> block(1 << 17);
        // The stream lives in this inner block, so it is gone before the import below opens the
        // file by name.
        FileStream plain(QFile::encodeName(plainName).toStdString(), FileStream::Mode::Create);
        for (int64_t done = 0; done < ItemSize; done += static_cast<int64_t>(block.size() * 8)) {
            for (auto &w : block)
                w = random();
            plain.writeBuffer(block.data(), static_cast<int64_t>(block.size() * 8));
        }
    }
    ArchiveTree tree;
    check(CreateArchive(MakeArchiveRef(archiveName, Password), tree), "create");
    {
        // The order is begin, addFile, commit. The batch also ends with its block, before the
        // reader opens the archive.
        ImportBatch batch(tree, MakeArchiveRef(archiveName, Password));
        check(batch.begin(), "begin");
        check(batch.addFile(tree.root(), plainName), "add");
        check(batch.commit(), "commit");
    }
    // A reference into the tree, not a copy: the tree has to stay alive and unchanged until the
    // reader has been opened with it. Child 0 is the file just imported, the only node under the
    // root.
    const TFileInfo &info = tree.root()->child(0)->info();

    std::mt19937_64 random(11);
    std::vector<int64_t> offsets(4096);
    // The largest offset is 67,104,767, and 4096 bytes from there still end inside the
    // 67,108,864-byte item, so a short read is always an error. Offsets are not rounded, so reads
    // may start in the middle of a cipher block.
    for (auto &o : offsets)
        o = static_cast<int64_t>(random() % static_cast<uint64_t>(ItemSize - ReadSize));
    // Both contenders advance this one counter, each going on in the ring of 4096 offsets where
    // the last call stopped. The modulo wraps it.
    size_t next = 0;
    std::vector<uint8_t> buffer(ReadSize);

    ItemContentReader reader;
    // Reader and plain file are opened once, before timing, so the figures hold only positioning
    // and reading.
    check(reader.open(MakeArchiveRef(archiveName, Password), info), "open reader");
    FileStream plain(QFile::encodeName(plainName).toStdString(), FileStream::Mode::ReadOnly);
    std::vector<Contender> contenders{
        {"plaintext reader, 4 KiB", [&] {
             reader.seek(offsets[next++ % offsets.size()], SeekOrigin::Beginning);
             if (reader.read(buffer.data(), ReadSize) != ReadSize)
                 throw std::runtime_error("short read through the reader");
         }},
        {"pread of the plaintext, 4 KiB", [&] {
             if (plain.readAt(offsets[next++ % offsets.size()], buffer.data(), ReadSize) != ReadSize)
                 throw std::runtime_error("short pread");
         }},
    };
    measure(contenders);
    std::printf("random 4 KiB reads in a 64 MiB item (hot cache):\n");
    for (const Contender &c : contenders)
        std::printf("  %-30s %8.2f us\n", c.name.c_str(), c.nsPerCall / 1e3);
    std::printf("ratio random_4k_read_time_vs_pread %.2f target none\n", contenders[0].nsPerCall / contenders[1].nsPerCall);
    // Closed before the archive under it is removed.
    reader.close();
    QFile::remove(archiveName);
    QFile::remove(plainName);
}

} // namespace
} // namespace arkelo::bench

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "make-full") {
        try {
            // std::stoi throws on text that is no number; being inside the try, that ends in a
            // message and exit code 1, like a failed archive step.
            arkelo::bench::makeFullArchive(QFile::decodeName(argv[2]), std::stoi(argv[3]));
            return 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "archive_bench: %s\n", error.what());
            return 1;
        }
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: archive_bench WORK_DIR | archive_bench make-full ARCHIVE NODES\n");
        return 2;
    }
    const QString work = QFile::decodeName(argv[1]);
    try {
        // Each benchmark makes and removes its own files in the work directory, so neither needs
        // the other to have run.
        arkelo::bench::benchOpen(work);
        arkelo::bench::benchRandomReads(work);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "archive_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

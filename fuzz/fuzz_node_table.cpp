// The node-table loader and the whole-archive check over arbitrary archive bytes: the input
// is the file, header first. Nothing may crash, hang or read uninitialised memory, and a
// successful load must give a tree that, with a folder added, saves and loads back the same.

#include "MemoryFile.h"

#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/archive/VerifyArchive.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

using namespace arkelo;

namespace {
const QString Password = QStringLiteral("fuzz");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The saves go to a real folder, since the journal lies beside the archive: in memory where
// the system has a memory file system. libFuzzer ends without destructors; scripts/fuzz
// removes the folder.
QString saveDirectory()
{
    static QTemporaryDir directory(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/arkelo-fuzz-XXXXXX")
                                                                              : QString());
    check(directory.isValid());
    return directory.path();
}

// Adds a folder to the loaded tree, inside a container chosen by the input so that the
// records after it move, saves the tree into a copy of the input and loads the copy: the
// same nodes, names and records must come back.
void checkSaveRoundTrip(ArchiveTree &tree, const uint8_t *data, size_t size)
{
    if (tree.nodeCount() > 0 && tree.nodeCount() < MaxArchiveNodes) {
        ArchiveNode *parent = tree.root();
        int index = 0;
        for (ArchiveNode *node : tree.preOrder())
            if (index++ == data[size - 1] % tree.nodeCount() && node->isContainer())
                parent = node;
        TFileInfo record = NewFolderRecord();
        check(EncodeNodeName(QStringLiteral("added"), record, *KeysOfPassword(Password)).ok());
        tree.addNode(parent, QStringLiteral("added"), record);
    }

    const QString copy = saveDirectory() + QStringLiteral("/copy.lkbx");
    QFile out(copy);
    check(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(out.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == static_cast<qint64>(size));
    out.close();

    check(SaveNodeTable(tree, copy).ok());
    ArchiveTree again;
    const NodeTableLoad reload = LoadNodeTable(again, MakeArchiveRef(copy, Password));
    check(reload.ok() && reload.stoppedAtRecord < 0);
    check(again.nodeCount() == std::min(tree.nodeCount(), MaxArchiveNodes));
    auto saved = tree.preOrder().begin();
    for (const ArchiveNode *node : again.preOrder()) {
        check(node->name() == (*saved)->name());
        check(std::memcmp(&node->info(), &(*saved)->info(), sizeof(TFileInfo)) == 0);
        ++saved;
    }
    QFile::remove(copy);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::MemoryFile file;
    file.assign(data, size);

    ArchiveTree tree;
    const NodeTableLoad load = LoadNodeTable(tree, MakeArchiveRef(file.path(), Password));
    check(load.ok() || !load.error.message.isEmpty());
    int visited = 0;
    for (const ArchiveNode *node : tree.preOrder()) {
        check(node->parent() == nullptr || node->parent()->child(node->row()) == node);
        ++visited;
    }
    check(visited == tree.nodeCount() && visited <= MaxArchiveNodes);

    const VerifyReport report = VerifyArchive(MakeArchiveRef(file.path(), Password));
    check(report.nodes == tree.nodeCount());

    if (load.ok())
        checkSaveRoundTrip(tree, data, size);
    return 0;
}

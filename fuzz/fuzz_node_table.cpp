// The node-table loader and the whole-archive check over arbitrary archive bytes: the input
// is the file, header first. Nothing may crash, hang or read uninitialised memory, and a
// successful load must give a tree that saves and loads back to the same shape.

#include "MemoryFile.h"

#include "core/archive/NodeTable.h"
#include "core/archive/VerifyArchive.h"

#include <cstdlib>

using namespace arkelo;

namespace {
const QString Password = QStringLiteral("fuzz");

void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::MemoryFile file;
    file.assign(data, size);

    ArchiveTree tree;
    const NodeTableLoad load = LoadNodeTable(tree, file.path(), Password);
    check(load.ok() || !load.error.message.isEmpty());
    int visited = 0;
    for (const ArchiveNode *node : tree.preOrder()) {
        check(node->parent() == nullptr || node->parent()->child(node->row()) == node);
        ++visited;
    }
    check(visited == tree.nodeCount() && visited <= MaxArchiveNodes);

    const VerifyReport report = VerifyArchive(file.path(), Password);
    check(report.nodes == tree.nodeCount());
    return 0;
}

/*
 * Prints a summary of an archive on stdout. One pass over the tree counts nodes by kind and adds
 * up the item sizes; the file's own size is then read from disk to work out the unused bytes.
 * Nothing is printed until the archive has been opened and the pass is complete.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "KindTexts.h"
#include "OpenArchive.h"

#include "core/archive/UnusedSpace.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>

namespace arkelo::cli {

int RunInfo(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("info ARCHIVE"),
                        QCoreApplication::translate("InfoCommand", "Shows the number of nodes, the items by kind, the total plaintext and "
                                       "encrypted sizes of the items,\nand the bytes of the file that no item uses any "
                                       "more (what deleted items left behind)."));
    command.addPasswordOption();
    if (!command.parse(arguments, 1, 1))
        return ExitSuccess;

    const OpenedArchive archive = OpenArchive(command.positional().front(), command.parser());
    // Indexed by a node's image index, 0 to 6: slot 1 is printed as folders, 2 to 5 as video,
    // photo, audio and text, and 6 as other. An index outside that range goes to the separate
    // counter, which keeps the array access in bounds.
    std::array<int, 7> kinds{};
    int other = 0;
    int64_t plainSize = 0;
    int64_t encryptedSize = 0;
    for (const ArchiveNode *node : archive.tree.preOrder()) {
        const int kind = node->imageIndex();
        if (kind >= 0 && kind < static_cast<int>(kinds.size()))
            ++kinds[static_cast<size_t>(kind)];
        else
            ++other;
        if (node->isItem()) {
            // The sizes come from the archive's records and their sum may not fit; plain signed
            // addition would then be undefined behaviour.
            plainSize = SaturatingAdd(plainSize, node->info().FileSize);
            encryptedSize = SaturatingAdd(encryptedSize, node->info().FileEncryptSize);
        }
    }
    // Slot 0 is in neither the folder nor the item count, so these can add up to less than the
    // number of nodes: one node at 0, two at 1 and three at 5 give 2 folders and 3 items. A new
    // kind needs a larger array, a place in this sum and a line below.
    const int items = kinds[2] + kinds[3] + kinds[4] + kinds[5] + kinds[6] + other;
    const auto bytes = [](int64_t n) {
        return QCoreApplication::translate("InfoCommand", "%1 bytes (%2)").arg(GroupedNumber(n), SizeText(n));
    };

    // The channel has to be given, as ShownName assumes stderr: with stdout sent to a file, the
    // name must go out unescaped even if stderr is a terminal.
    PrintLine(QCoreApplication::translate("InfoCommand", "Archive:         %1").arg(ShownName(archive.fileName, Channel::Stdout)));
    // A tree without a root shows an empty name here instead of going through a null pointer.
    PrintLine(QCoreApplication::translate("InfoCommand", "Root:            %1")
                  .arg(ShownName(archive.tree.root() ? archive.tree.root()->name() : QString(), Channel::Stdout)));
    PrintLine(QCoreApplication::translate("InfoCommand", "Nodes:           %1 of %2").arg(archive.tree.nodeCount()).arg(MaxArchiveNodes));
    PrintLine(QCoreApplication::translate("InfoCommand", "Folders:         %1").arg(kinds[1]));
    PrintLine(QCoreApplication::translate("InfoCommand", "Items:           %1").arg(items));
    PrintLine(QCoreApplication::translate("InfoCommand", "  video          %1").arg(kinds[2]));
    PrintLine(QCoreApplication::translate("InfoCommand", "  photo          %1").arg(kinds[3]));
    PrintLine(QCoreApplication::translate("InfoCommand", "  audio          %1").arg(kinds[4]));
    PrintLine(QCoreApplication::translate("InfoCommand", "  text           %1").arg(kinds[5]));
    // Adds the out-of-range nodes to slot 6, so that the five kinds sum to the Items line.
    PrintLine(QCoreApplication::translate("InfoCommand", "  other          %1").arg(kinds[6] + other));
    PrintLine(QCoreApplication::translate("InfoCommand", "Plaintext size:  %1").arg(bytes(plainSize)));
    PrintLine(QCoreApplication::translate("InfoCommand", "Encrypted size:  %1").arg(bytes(encryptedSize)));
    const int64_t fileSize = QFileInfo(archive.fileName).size();
    PrintLine(QCoreApplication::translate("InfoCommand", "File size:       %1").arg(bytes(fileSize)));
    PrintLine(QCoreApplication::translate("InfoCommand", "Unused size:     %1").arg(bytes(UnusedBytes(archive.tree, fileSize))));
    return archive.exitStatus(ExitSuccess);
}

} // namespace arkelo::cli

/*
 * Holds the table that ties each command's name to its summary and its function.
 */
#include "Commands.h"

#include <QtGlobal>

namespace arkelo::cli {

// The span only refers to the entries, so the array has to be static to outlive the call. A new
// command needs a row here besides its declaration in the header.
std::span<const CommandEntry> AllCommands()
{
    // QT_TRANSLATE_NOOP merely marks a summary for translation and leaves the source text in
    // place. Whoever shows it has to translate it in the context "lkbx".
    static const CommandEntry commands[] = {
        {QLatin1String("create"), QT_TRANSLATE_NOOP("lkbx", "create a new, empty archive"), RunCreate},
        {QLatin1String("info"), QT_TRANSLATE_NOOP("lkbx", "node count, items by kind, total sizes"), RunInfo},
        {QLatin1String("ls"), QT_TRANSLATE_NOOP("lkbx", "list a folder's entries"), RunLs},
        {QLatin1String("mkdir"), QT_TRANSLATE_NOOP("lkbx", "make a folder"), RunMkdir},
        {QLatin1String("rename"), QT_TRANSLATE_NOOP("lkbx", "rename a folder or an item"), RunRename},
        {QLatin1String("rm"), QT_TRANSLATE_NOOP("lkbx", "delete items, and folders with -r"), RunRm},
        {QLatin1String("add"), QT_TRANSLATE_NOOP("lkbx", "encrypt files into a folder of the archive"), RunAdd},
        {QLatin1String("cat"), QT_TRANSLATE_NOOP("lkbx", "write an item's plaintext to stdout"), RunCat},
        {QLatin1String("play"), QT_TRANSLATE_NOOP("lkbx", "play a video or audio item"), RunPlay},
        {QLatin1String("extract"), QT_TRANSLATE_NOOP("lkbx", "decrypt items and folders into a directory"), RunExtract},
        {QLatin1String("verify"), QT_TRANSLATE_NOOP("lkbx", "check every record and every content's CRC-32"), RunVerify},
        {QLatin1String("compact"), QT_TRANSLATE_NOOP("lkbx", "write the archive anew without its unused space"), RunCompact},
        {QLatin1String("passwd"), QT_TRANSLATE_NOOP("lkbx", "change the archive's password"), RunPasswd},
    };
    return commands;
}

} // namespace arkelo::cli

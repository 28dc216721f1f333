#include "Commands.h"

namespace arkelo::cli {

std::span<const CommandEntry> AllCommands()
{
    static const CommandEntry commands[] = {
        {QLatin1String("create"), QLatin1String("create a new, empty archive"), RunCreate},
        {QLatin1String("info"), QLatin1String("node count, items by kind, total sizes"), RunInfo},
        {QLatin1String("ls"), QLatin1String("list a folder's entries"), RunLs},
        {QLatin1String("mkdir"), QLatin1String("make a folder"), RunMkdir},
        {QLatin1String("rename"), QLatin1String("rename a folder or an item"), RunRename},
        {QLatin1String("rm"), QLatin1String("delete items, and folders with -r"), RunRm},
        {QLatin1String("add"), QLatin1String("encrypt files into a folder of the archive"), RunAdd},
        {QLatin1String("cat"), QLatin1String("write an item's plaintext to stdout"), RunCat},
        {QLatin1String("play"), QLatin1String("play a video or audio item"), RunPlay},
        {QLatin1String("extract"), QLatin1String("decrypt items and folders into a directory"), RunExtract},
        {QLatin1String("verify"), QLatin1String("check every record and every content's CRC-32"), RunVerify},
        {QLatin1String("compact"), QLatin1String("write the archive anew without its unused space"), RunCompact},
        {QLatin1String("passwd"), QLatin1String("change the archive's password"), RunPasswd},
    };
    return commands;
}

} // namespace arkelo::cli

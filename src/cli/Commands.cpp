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
    };
    return commands;
}

} // namespace arkelo::cli

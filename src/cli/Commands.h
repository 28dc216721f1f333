#pragma once

// The commands of lkbx. Each takes the arguments after its own name and returns the exit
// status, or throws CommandFailure.

#include <QLatin1String>
#include <QStringList>

#include <span>

namespace arkelo::cli {

struct CommandEntry {
    QLatin1String name;
    const char *summary;  // source text in the context "lkbx"
    int (*run)(const QStringList &arguments);
};

std::span<const CommandEntry> AllCommands();

int RunCreate(const QStringList &arguments);
int RunInfo(const QStringList &arguments);
int RunLs(const QStringList &arguments);
int RunMkdir(const QStringList &arguments);
int RunRename(const QStringList &arguments);
int RunRm(const QStringList &arguments);
int RunAdd(const QStringList &arguments);
int RunCat(const QStringList &arguments);
int RunPlay(const QStringList &arguments);
int RunExtract(const QStringList &arguments);
int RunVerify(const QStringList &arguments);
int RunCompact(const QStringList &arguments);
int RunPasswd(const QStringList &arguments);

} // namespace arkelo::cli

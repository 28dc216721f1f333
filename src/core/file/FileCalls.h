#pragma once

// The calls that change files, and the one place tests reach them. Every create, write,
// resize, sync, rename and removal the engines make passes a hook first, so that a test can
// fail any one of them (a full disk, an I/O error) or stop the world there (a kill, a power
// loss) and then look at what is left on disk. Without a hook the calls go straight to the
// system.

#include <cstdint>
#include <string>

namespace arkelo {

enum class FileCall {
    Create,         // a file created or truncated by FileStream (`unnamed`: one without a name)
    Write,          // offset and count of the bytes about to be written
    Resize,         // offset: the new size
    Sync,           // a file's data and size made durable
    SyncDirectory,  // the names in a directory made durable
    SyncFileSystem, // everything written to the file system that holds `path` made durable
    Rename,         // path: the old name (an unnamed file's: the one it is meant for); target: the new one
    Remove,
};

struct FileCallInfo {
    FileCall call;
    const std::string &path;
    int fd = -1;                   // the open file, for Write, Resize and Sync
    int64_t offset = 0;
    int64_t count = 0;
    const std::string *target = nullptr;
    bool unnamed = false;          // a Create of a file that gets its name only when complete
};

class FileCallHook {
public:
    virtual ~FileCallHook() = default;
    // Before the call: 0 lets it go ahead; an errno value fails it without making it.
    virtual int before(const FileCallInfo &call) = 0;
};

// Installs `hook` for every thread (nullptr removes it). Not for production code.
void SetFileCallHook(FileCallHook *hook);
FileCallHook *CurrentFileCallHook();

// Renames `from` to `to`. With `replace` an existing `to` is replaced atomically; without
// it an existing `to` fails the call with EEXIST and nothing changes. Throws EFileError.
void RenameFile(const std::string &from, const std::string &to, bool replace);
// Removes a file; a missing one is not an error. Throws EFileError.
void RemoveFile(const std::string &path);
// Makes the creation, renaming and removal of names in `directory` durable. Throws EFileError.
void SyncDirectory(const std::string &directory);
// Makes everything written to the file system that holds `path` durable at once: for many
// small files, one commit of the file system's journal instead of one per file. Throws
// EFileError.
void SyncFileSystemOf(const std::string &path);

// The same relative to an open directory, for a caller that holds its directory so that a
// link swapped into the directory's path meanwhile cannot lead it elsewhere. The names are
// single entries of `directory`; `directoryPath` names it in errors and to the hook. The
// rename replaces an existing `to`.
void RenameFileIn(int directory, const std::string &directoryPath, const std::string &from, const std::string &to);
// Removes the entry `name`; a missing one is not an error.
void RemoveFileIn(int directory, const std::string &directoryPath, const std::string &name);
void SyncDirectory(int directory, const std::string &directoryPath);
void SyncFileSystemOf(int directory, const std::string &directoryPath);

} // namespace arkelo

#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace arkelo {

// Raised when a stream delivers fewer bytes than an operation needs ("Stream read error")
// or accepts fewer than it was given ("Stream write error").
class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

// A byte stream with 64-bit positions and sizes. `read` and `write` may move fewer bytes
// than asked (0 at the end); `readBuffer` and `writeBuffer` insist on all of them and throw
// EReadError / EWriteError otherwise. Setting the position past the end is allowed; a write
// there extends the stream.
// Where a seek counts from: the start, the current position or the end.
enum class SeekOrigin { Beginning, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    virtual int64_t read(void *buffer, int64_t count) = 0;
    virtual int64_t write(const void *buffer, int64_t count) = 0;
    virtual int64_t position() const = 0;
    virtual void setPosition(int64_t position) = 0;
    virtual int64_t size() const = 0;
    // Grows with zeros or cuts; the position is clamped to the new size.
    virtual void setSize(int64_t size) = 0;

    void readBuffer(void *buffer, int64_t count);
    void writeBuffer(const void *buffer, int64_t count);

    // Streams whose bytes lie in memory expose them, so that bulk operations (the cipher)
    // work on them in place instead of copying through a buffer. Neither moves the position.
    // readableSpan: the `count` bytes from the position, or nullptr unless all of them exist.
    // writableSpan: room for `count` bytes at the position, growing the stream when it can;
    // nullptr, with nothing changed, when it cannot. The default is nullptr for both.
    virtual const uint8_t *readableSpan(int64_t count);
    virtual uint8_t *writableSpan(int64_t count);

    // Asks for the `count` bytes written from `offset` to go to disk now, without waiting:
    // a long write that ends in a sync then finds little left to wait for. Only a hint;
    // streams that are not files, and systems without such a call, ignore it.
    virtual void startWriteback(int64_t offset, int64_t count);
};

// A stream over a growable byte vector that it owns.
class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    int64_t read(void *buffer, int64_t count) override;
    int64_t write(const void *buffer, int64_t count) override;
    int64_t position() const override { return m_position; }
    void setPosition(int64_t position) override;
    int64_t size() const override { return static_cast<int64_t>(m_bytes.size()); }
    void setSize(int64_t size) override;
    const uint8_t *readableSpan(int64_t count) override;
    uint8_t *writableSpan(int64_t count) override;

    const std::vector<uint8_t> &bytes() const { return m_bytes; }
    std::vector<uint8_t> takeBytes();

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_position = 0;
};

// A stream over a borrowed, fixed span of memory: reads stop at its end, writes past the
// end are short. Lets block functions run on caller buffers without copying them first.
class SpanStream final : public Stream {
public:
    SpanStream(uint8_t *data, int64_t size) : m_data(data), m_size(size) {}
    SpanStream(const uint8_t *data, int64_t size) : m_data(const_cast<uint8_t *>(data)), m_size(size), m_readOnly(true) {}

    int64_t read(void *buffer, int64_t count) override;
    int64_t write(const void *buffer, int64_t count) override;
    int64_t position() const override { return m_position; }
    void setPosition(int64_t position) override;
    int64_t size() const override { return m_size; }
    void setSize(int64_t size) override;
    const uint8_t *readableSpan(int64_t count) override;
    uint8_t *writableSpan(int64_t count) override;

private:
    uint8_t *m_data;
    int64_t m_size;
    int64_t m_position = 0;
    bool m_readOnly = false;
};

// A file opened by name. Errors of the file system are raised as EFileError with the path
// and the system's reason.
class EFileError : public std::runtime_error {
public:
    EFileError(const std::string &path, const std::string &what, int errorNumber);
    // With a reason of its own in place of the system's text for the error number.
    EFileError(const std::string &path, const std::string &what, int errorNumber, const std::string &reason);
    int errorNumber() const { return m_errno; }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
    int m_errno;
};

// The bytes an unprivileged writer may still put on the file system that holds `path`.
// Throws EFileError.
int64_t AvailableBytesOn(const std::string &path);

// Whether a failed create of an unnamed file means the file system makes none.
bool UnnamedFilesUnsupported(int errorNumber);

class FileStream final : public Stream {
public:
    enum class Mode {
        ReadOnly,   // existing file, read only
        ReadWrite,  // existing file, read and write
        Create,     // create or truncate, read and write
        CreateNew,  // create, fail if it exists
    };
    // Whether the path may be a symbolic link or a special file. A file beside an archive
    // that anyone could have made is opened with Only::RegularFile: a link is not followed
    // and a pipe or device is refused without waiting on it.
    enum class Only { AnyFile, RegularFile };

    FileStream(const std::string &path, Mode mode, Only only = Only::AnyFile);
    // Creates the new file `name` in the open `directory` (CreateNew), readable by its owner
    // only; `path` names it in errors. Whatever is at the name, a link too, fails it.
    FileStream(int directory, const std::string &name, const std::string &path);
    // Creates a file without a name in the open `directory`, readable by its owner only, to
    // be named by linkAs() once complete: a crash before then leaves nothing on disk. `path`
    // names it in errors and to the hook. A file system that cannot make one fails it with
    // EOPNOTSUPP, EISDIR or EINVAL (UnnamedFilesUnsupported).
    struct Unnamed {};
    FileStream(int directory, const std::string &path, Unnamed);
    ~FileStream() override;
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    int64_t read(void *buffer, int64_t count) override;
    int64_t write(const void *buffer, int64_t count) override;
    int64_t position() const override { return m_position; }
    void setPosition(int64_t position) override;
    int64_t size() const override;
    void setSize(int64_t size) override;

    // Reads at an absolute offset without moving the position; short only at the end.
    int64_t readAt(int64_t offset, void *buffer, int64_t count) const;
    // Writes `parts` one after another at an absolute offset, without moving the position
    // and without first copying them together.
    void writeAt(int64_t offset, std::span<const std::span<const uint8_t>> parts);
    // Copies `count` bytes of `source` from `sourceOffset` to `offset` of this file inside the
    // kernel (copy_file_range), so that a file system that can share extents does, and one
    // that cannot copies without a trip through user memory; where the call is not offered
    // between the two files, through a buffer. The hook sees one Write. A source that ends
    // early raises EReadError.
    void copyRangeFrom(const FileStream &source, int64_t sourceOffset, int64_t offset, int64_t count);
    // Makes the written data and the size durable.
    void flush();
    // Makes the written data durable, and the size only where it changed: for bytes
    // overwritten in place, without the cost of the file's times.
    void flushData();
    void startWriteback(int64_t offset, int64_t count) override;

    // Advisory locks on single bytes at `offset` (which need not lie inside the file), held
    // by this open file rather than by the process: another FileStream on the same file,
    // even in this process, conflicts. False when a conflicting lock is held elsewhere.
    enum class LockKind { Shared, Exclusive };
    bool tryLock(int64_t offset, LockKind kind);
    void unlock(int64_t offset);

    // Gives the file the new name `name` in the open `directory` (its first one, for an
    // unnamed file), never replacing an entry: one there fails it with EEXIST. The hook sees
    // a Rename from path(). Throws EFileError.
    void linkAs(int directory, const std::string &directoryPath, const std::string &name);
    // Gives the file the permissions a file created the ordinary way gets (0666 less the
    // umask), for one kept private while it was incomplete. Throws EFileError.
    void giveOrdinaryMode();
    // Gives the file the owner, group and permission bits of `model`, as far as the system
    // lets this process: an owner it may not give is kept. Throws EFileError.
    void giveModeOf(const FileStream &model);

    const std::string &path() const { return m_path; }
    int descriptor() const { return m_fd; }

    // Which file is open, whatever name it was opened by, and how many names it has now.
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        uint64_t links = 0;
    };
    Identity identity() const;

private:
    std::string m_path;
    int m_fd = -1;
    int64_t m_position = 0;
};

} // namespace arkelo

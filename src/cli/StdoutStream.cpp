/*
 * Sends bytes straight to the descriptor and keeps one running count, which serves as both
 * position and size.
 */
#include "StdoutStream.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace arkelo::cli {

int64_t StdoutStream::write(const void *buffer, int64_t count)
{
    // Text still in stdio's buffer must go out first, or it would appear after these bytes.
    std::fflush(stdout);
    const auto *bytes = static_cast<const char *>(buffer);
    int64_t done = 0;
    while (done < count) {
        // A pipe may take only part: if 4 of 10 bytes go out, the next round offers the remaining
        // 6.
        const ssize_t put = ::write(STDOUT_FILENO, bytes + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw EWriteError();
        done += put;
    }
    m_written += done;
    return done;
}

void StdoutStream::setPosition(int64_t position)
{
    if (position != m_written)
        throw std::logic_error("standard output cannot seek");
}

void StdoutStream::setSize(int64_t size)
{
    if (size != m_written)
        throw std::logic_error("standard output cannot change its size");
}

} // namespace arkelo::cli

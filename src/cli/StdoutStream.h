#pragma once

// A write-only Stream over the process's standard output, for decrypting straight to it.

#include "core/file/Stream.h"

namespace arkelo::cli {

class StdoutStream final : public Stream {
public:
    int64_t read(void *, int64_t) override { return 0; }
    // Writes everything or throws EWriteError (a closed pipe, a full disk).
    int64_t write(const void *buffer, int64_t count) override;
    int64_t position() const override { return m_written; }
    // Output cannot move: only the current position is accepted.
    void setPosition(int64_t position) override;
    int64_t size() const override { return m_written; }
    void setSize(int64_t size) override;

private:
    int64_t m_written = 0;
};

} // namespace arkelo::cli

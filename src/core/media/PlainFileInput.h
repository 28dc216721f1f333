#pragma once

// A file on disk as the player's input, by path: the test fixtures and the benchmarks'
// plain files play through it.

#include "MediaPackApi.h"

#include <QFile>
#include <QString>

#include <atomic>

namespace arkelo {

class PlainFileInput final : public mediapack::PlayerInput {
public:
    explicit PlainFileInput(const QString &path) : m_file(path) {}

    // False when the file does not open or is not seekable (a pipe or a device).
    bool Open() override;
    int32_t Read(uint8_t *buffer, int32_t size) override;
    bool Seek(int64_t position) override;
    int64_t Size() override;
    void Cancel() override;
    void Close() override;

private:
    QFile m_file;
    std::atomic<bool> m_cancelled{false};
};

} // namespace arkelo

#pragma once

// Small archives built byte by byte for the tests: a header, a few records and nothing of
// the 13.6 MB table area beyond them, so hostile and odd tables stay tiny.

#include "core/archive/ArchiveFormat.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <ostream>
#include <vector>

// Readable QStrings in GoogleTest failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace arkelo::test {

inline constexpr char16_t TestPassword[] = u"s3cret";

// Little-endian field reads straight from file bytes, independent of the serializers.
int64_t ReadI64(const std::vector<uint8_t> &bytes, size_t offset);
int32_t ReadI32(const std::vector<uint8_t> &bytes, size_t offset);
uint16_t ReadU16(const std::vector<uint8_t> &bytes, size_t offset);
void WriteI64(std::vector<uint8_t> &bytes, size_t offset, int64_t value);

std::vector<uint8_t> ReadFileBytes(const QString &path);
void WriteFileBytes(const QString &path, const std::vector<uint8_t> &bytes);

// A folder record at `level` with its name encoded under TestPassword.
TFileInfo FolderAt(int32_t level, const QString &name);

// Header (NodeCount = records.size() unless given) followed by the records.
std::vector<uint8_t> CraftArchive(const std::vector<TFileInfo> &records, int64_t nodeCount = -1);

// A temporary directory that lives as long as the fixture.
class TempDir {
public:
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace arkelo::test

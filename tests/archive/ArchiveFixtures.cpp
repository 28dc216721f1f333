/*
 * Helpers for archive tests: they read and write whole files, pick little-endian numbers out of
 * byte buffers and build folder records and archives in memory. Problems are thrown as exceptions,
 * so a broken fixture stops the test instead of giving it wrong data. CraftArchive writes no file;
 * its bytes can be altered first and then stored with WriteFileBytes.
 */
#include "ArchiveFixtures.h"

#include "core/archive/ArchiveRef.h"
#include "core/archive/NodeName.h"

#include <QFile>

#include <stdexcept>

namespace arkelo::test {

namespace {
uint64_t readLE(const std::vector<uint8_t> &bytes, size_t offset, size_t width)
{
    if (offset + width > bytes.size())
        throw std::out_of_range("read past the end of the test bytes");
    uint64_t value = 0;
    // The lowest byte comes first: 0x34, 0x12 gives 0x1234.
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t(bytes[offset + i]) << (8 * i);
    return value;
}
} // namespace

// The cast keeps the bit pattern, so eight 0xFF bytes read as -1.
int64_t ReadI64(const std::vector<uint8_t> &bytes, size_t offset) { return static_cast<int64_t>(readLE(bytes, offset, 8)); }
int32_t ReadI32(const std::vector<uint8_t> &bytes, size_t offset) { return static_cast<int32_t>(readLE(bytes, offset, 4)); }
uint16_t ReadU16(const std::vector<uint8_t> &bytes, size_t offset) { return static_cast<uint16_t>(readLE(bytes, offset, 2)); }

void WriteI64(std::vector<uint8_t> &bytes, size_t offset, int64_t value)
{
    for (size_t i = 0; i < 8; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

std::vector<uint8_t> ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test file " + path.toStdString());
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

void WriteFileBytes(const QString &path, const std::vector<uint8_t> &bytes)
{
    // Truncation removes the tail of a longer old file, and a short write counts as a failure.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write test file " + path.toStdString());
}

TFileInfo FolderAt(int32_t level, const QString &name)
{
    TFileInfo info = NewFolderRecord();
    info.Level = level;
    // The returned error converts to true when encoding failed.
    if (EncodeNodeName(name, info, *KeysOfPassword(QString::fromUtf16(TestPassword))))
        throw std::runtime_error("cannot encode test name");
    return info;
}

// A negative nodeCount means the real number of records. Other values go into the header
// unchecked, so a test can make it claim 5 nodes over 2 records.
std::vector<uint8_t> CraftArchive(const std::vector<TFileInfo> &records, int64_t nodeCount)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(ArchiveHeaderSize + FileInfoSize * static_cast<int64_t>(records.size())));
    SerializeHeader(NewArchiveHeader({}), std::span<uint8_t, ArchiveHeaderSize>(bytes.data(), ArchiveHeaderSize));
    WriteI64(bytes, 16, nodeCount < 0 ? static_cast<int64_t>(records.size()) : nodeCount);
    for (size_t i = 0; i < records.size(); ++i)
        SerializeFileInfo(records[i], std::span<uint8_t, FileInfoSize>(bytes.data() + ArchiveHeaderSize + i * FileInfoSize, FileInfoSize));
    return bytes;
}

} // namespace arkelo::test

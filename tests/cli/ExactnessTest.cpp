// lkbx against the format itself: an archive written byte by byte from the format's tables
// (with the crypto primitives only) opens in lkbx, and an archive lkbx writes holds exactly
// the bytes the format says.

#include "LkbxRunner.h"

#include "core/crypto/AES.h"
#include "core/crypto/KeyRules.h"
#include "core/crypto/PasswordDigest.h"
#include "core/crypto/UnitCrc32.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace arkelo::test {
namespace {

const std::u16string Password = u"exact-pw";
constexpr int64_t TableStart = 272;
constexpr int64_t RecordSize = 680;
// 272 + 20000 * 680: the table has room for 20000 records, and its full length is present in the
// file however few are used.
constexpr int64_t DataStart = 13600272;

// Writes little-endian whatever the host's byte order. The cast to uint64_t extends the sign, so
// -1 fills all the bytes of the field with 0xFF. The bytes written must already exist in the
// array.
template <typename T>
void put(QByteArray &bytes, int64_t offset, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + static_cast<qsizetype>(i)] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
}

// The inverse of put. Each byte goes through uint8_t first, because a char of 0x80 or above could
// otherwise be negative and set the higher bits of the value.
template <typename T>
T get(const QByteArray &bytes, int64_t offset)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= uint64_t(static_cast<uint8_t>(bytes[offset + static_cast<qsizetype>(i)])) << (8 * i);
    return static_cast<T>(value);
}

// The name is encrypted as its UTF-16 units, two bytes each, without a terminator. The result is
// longer than the name, and its encrypted length is what a record stores.
QByteArray nameBlob(const QString &name)
{
    const std::u16string units = name.toStdU16String();
    MemoryStream source(std::vector<uint8_t>(reinterpret_cast<const uint8_t *>(units.data()),
                                             reinterpret_cast<const uint8_t *>(units.data()) + units.size() * 2));
    MemoryStream blob;
    EncryptSizedStream(source, blob, Password, 0);
    return QByteArray(reinterpret_cast<const char *>(blob.bytes().data()), static_cast<qsizetype>(blob.bytes().size()));
}

QString decodeName(const QByteArray &record)
{
    // The length at 92 counts the bytes of the encrypted blob, not characters; the number of
    // characters comes from the decrypted size.
    const auto length = get<uint16_t>(record, 92);
    MemoryStream blob(std::vector<uint8_t>(record.begin() + 128, record.begin() + 128 + length));
    MemoryStream plain;
    DecryptSizedStream(blob, plain, Password, 0);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(plain.bytes().data()), static_cast<qsizetype>(plain.bytes().size() / 2));
}

// Encrypts or decrypts a whole content region under the content key, in place and block by block.
// Input is padded with zeros to a multiple of 16, so 28 bytes become 32. Decrypting returns the
// padding too, since the true length is known only to the record; the caller cuts it off.
QByteArray contentRegion(const QByteArray &plain, bool encrypt)
{
    std::vector<uint8_t> bytes(static_cast<size_t>((plain.size() + 15) / 16 * 16), 0);
    std::memcpy(bytes.data(), plain.constData(), static_cast<size_t>(plain.size()));
    const TAESKey256 key = MakeContentKey(Password);
    if (encrypt)
        EncryptBlocksEcb(ExpandAesEncryptKey(key), bytes.data(), bytes.data(), bytes.size() / 16);
    else
        DecryptBlocksEcb(ExpandAesDecryptKey(key), bytes.data(), bytes.data(), bytes.size() / 16);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A record with the values of a node that has no regions: -1 from FilePostion to ImageHeight.
QByteArray record(int level, int kind, const QString &name)
{
    QByteArray r(RecordSize, '\0');
    put<int32_t>(r, 0, level);
    put<int32_t>(r, 4, kind);
    put<int32_t>(r, 8, -1);
    put<int32_t>(r, 12, -1);
    // The field at 16 is -1 for a folder (kind 1) and 0 for the root and for items.
    put<int64_t>(r, 16, kind == 1 ? -1 : 0);
    // 64 bytes of 0xFF set each field from 24 up to 88 to -1, whether it is 4 or 8 bytes wide. An
    // item with content must then overwrite the fields it uses.
    std::memset(r.data() + 24, 0xFF, 88 - 24);
    put<uint32_t>(r, 88, 0xFFFFFFFF);
    const QByteArray blob = nameBlob(name);
    put<uint16_t>(r, 92, static_cast<uint16_t>(blob.size()));
    // Replacing exactly as many bytes as the blob has keeps the record at 680 bytes. With another
    // length the later slots would shift.
    r.replace(128, blob.size(), blob);
    return r;
}

// Each test gets a temporary directory of its own, in which lkbx runs, so archives and files are
// given by bare name. The password goes through the environment and appears in none of the
// argument lists.
class ExactnessTest : public ::testing::Test {
protected:
    LkbxResult lkbx(const QStringList &arguments) const
    {
        LkbxOptions options;
        options.workingDirectory = m_dir.path();
        options.environment.insert(QStringLiteral("LKBX_PASSWORD"), QString::fromStdU16String(Password));
        return RunLkbx(arguments, options);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(ExactnessTest, AnArchiveWrittenFromTheFormatOpens)
{
    const QByteArray plain = "written without the engines\n";
    // Header and table start as zeros, so the slots after the third record stay empty. The file is
    // exactly DataStart long until the content is appended.
    QByteArray file(DataStart, '\0');
    const uint8_t signature[16] = {0x3C, 0x7A, 0x5B, 0x2E, 0xF0, 0x93, 0x8B, 0x6D, 0xD5, 0x9E, 0xA3, 0x7C, 0x4B, 0xF0, 0x98, 0x2E};
    file.replace(0, 16, QByteArray(reinterpret_cast<const char *>(signature), 16));
    // The node count includes the root: root, folder and item.
    put<int64_t>(file, 16, 3);
    put<int64_t>(file, 24, TableStart);
    put<int64_t>(file, 32, DataStart);
    put<int64_t>(file, 56, 1000);
    const std::string digest = MakePasswordDigest(Password);
    // Each of the 32 digest characters is widened to a 16-bit unit, so the digest fills 64 bytes
    // from offset 82 to 145.
    for (size_t i = 0; i < 32; ++i)
        put<uint16_t>(file, 82 + 2 * static_cast<int64_t>(i), static_cast<uint16_t>(digest[i]));
    file.replace(TableStart, RecordSize, record(0, 0, QStringLiteral("given.lkbx")));
    file.replace(TableStart + RecordSize, RecordSize, record(1, 1, QStringLiteral("文件夹")));
    // The level gives the tree its shape: a level 2 record that follows the level 1 folder lies
    // inside that folder, which is why the listing below shows the folder in the item's path.
    QByteArray item = record(2, 5, QStringLiteral("说明.txt"));
    // From here the item replaces the -1 values of record: where its content lies, 28 plain bytes,
    // 32 stored bytes, and zeros for the absent thumbnail.
    put<int64_t>(item, 24, DataStart);
    put<int64_t>(item, 32, plain.size());
    put<int64_t>(item, 40, (plain.size() + 15) / 16 * 16);
    put<int64_t>(item, 48, 0);
    put<int32_t>(item, 56, 0);
    put<int32_t>(item, 60, 0);
    // The checksum covers the plain bytes without the padding.
    put<uint32_t>(item, 88, Crc32(plain.constData(), plain.size()));
    file.replace(TableStart + 2 * RecordSize, RecordSize, item);
    file += contentRegion(plain, true);
    QFile out(path(QStringLiteral("given.lkbx")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    // Closing flushes the data, which must be on disk before another process reads the file.
    out.close();

    const LkbxResult listed = lkbx({QStringLiteral("ls"), QStringLiteral("given.lkbx"), QStringLiteral("-R"), QStringLiteral("-l")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // 28 bytes are listed as 1 KB, so the size is rounded up.
    EXPECT_TRUE(listed.out.contains(QStringLiteral("文件夹/说明.txt  Text file  1 KB").toUtf8())) << listed.out.toStdString();
    EXPECT_EQ(lkbx({QStringLiteral("cat"), QStringLiteral("given.lkbx"), QStringLiteral("文件夹/说明.txt")}).out, plain);
    EXPECT_EQ(lkbx({QStringLiteral("verify"), QStringLiteral("given.lkbx")}).exitCode, 0);
}

TEST_F(ExactnessTest, AnArchiveWrittenByLkbxHoldsTheFormatsBytes)
{
    // 1048561 is 65535 * 16 + 1, so the last block holds a single byte of data and 15 of padding,
    // and the region grows to 1048576 bytes.
    const QByteArray plain(1048561, 'q'); // one byte past a content chunk
    {
        QFile in(path(QStringLiteral("notes.txt")));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly) && in.write(plain) == plain.size());
    }
    ASSERT_EQ(lkbx({QStringLiteral("create"), QStringLiteral("made.lkbx")}).exitCode, 0);
    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), QStringLiteral("made.lkbx"), QStringLiteral("docs")}).exitCode, 0);
    ASSERT_EQ(lkbx({QStringLiteral("add"), QStringLiteral("made.lkbx"), QStringLiteral("notes.txt"), QStringLiteral("--to"), QStringLiteral("docs")}).exitCode, 0);

    QFile in(path(QStringLiteral("made.lkbx")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray file = in.readAll();
    // An exact size shows that the content region is the only thing after the table.
    ASSERT_EQ(file.size(), DataStart + 1048576);
    EXPECT_EQ(get<int64_t>(file, 16), 3);
    EXPECT_EQ(get<int64_t>(file, 24), TableStart);
    EXPECT_EQ(get<int64_t>(file, 32), DataStart);
    EXPECT_EQ(get<int64_t>(file, 56), 1000);
    const std::string digest = MakePasswordDigest(Password);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(get<uint16_t>(file, 82 + 2 * static_cast<int64_t>(i)), static_cast<uint16_t>(digest[i]));

    const QByteArray root = file.mid(TableStart, RecordSize);
    const QByteArray folder = file.mid(TableStart + RecordSize, RecordSize);
    const QByteArray item = file.mid(TableStart + 2 * RecordSize, RecordSize);
    EXPECT_EQ(decodeName(root), QStringLiteral("made.lkbx"));
    EXPECT_EQ(decodeName(folder), QStringLiteral("docs"));
    EXPECT_EQ(decodeName(item), QStringLiteral("notes.txt"));
    // Everything but the name is as the format fixes it for a root, a folder and a text item.
    EXPECT_EQ(root.left(92), record(0, 0, QString()).left(92));
    // The comparison stops at 92 because the blob's length starts there and depends on the name,
    // while the expected record is built with an empty one.
    EXPECT_EQ(folder.left(92), record(1, 1, QString()).left(92));
    // The 34 bytes from 94 to 127, between the blob's length and the blob, must be zero.
    EXPECT_EQ(root.mid(94, 34), QByteArray(34, '\0'));
    EXPECT_EQ(folder.mid(94, 34), QByteArray(34, '\0'));
    EXPECT_EQ(get<int32_t>(item, 0), 2);
    EXPECT_EQ(get<int32_t>(item, 4), 5);
    EXPECT_EQ(get<int64_t>(item, 16), 0);
    EXPECT_EQ(get<int64_t>(item, 24), DataStart);
    EXPECT_EQ(get<int64_t>(item, 32), 1048561);
    EXPECT_EQ(get<int64_t>(item, 40), 1048576);
    EXPECT_EQ(get<int64_t>(item, 48), 0);
    EXPECT_EQ(get<int32_t>(item, 56), 0);
    EXPECT_EQ(get<int32_t>(item, 60), 0);
    // Without a preview picture its position and sizes are -1, unlike the absent thumbnail above,
    // whose fields are 0.
    EXPECT_EQ(get<int64_t>(item, 64), -1);
    EXPECT_EQ(get<int32_t>(item, 72), -1);
    EXPECT_EQ(get<int32_t>(item, 76), -1);
    EXPECT_EQ(get<int32_t>(item, 80), -1);
    EXPECT_EQ(get<int32_t>(item, 84), -1);
    EXPECT_EQ(get<uint32_t>(item, 88), Crc32(plain.constData(), plain.size()));
    EXPECT_EQ(item.mid(94, 34), QByteArray(34, '\0'));
    EXPECT_EQ(contentRegion(file.mid(DataStart), false).left(plain.size()), plain);
}

} // namespace
} // namespace arkelo::test

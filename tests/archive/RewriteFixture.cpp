/*
 * Builds the archive the rewrite tests start from and reads archives back without going through
 * the rewrite. The constructor imports files through the normal code, then patches the raw bytes
 * to add pictures and drop one record, which leaves unused space. It reads the result with
 * ReadIndependently, checks that against the source files and derives the size a compaction must
 * reach. The reader works from fixed offsets in the header and records, so these must agree with
 * the stored format.
 */
#include "RewriteFixture.h"
#include "TestData.h"

#include "core/archive/ArchiveFile.h"
#include "core/crypto/KeyRules.h"
#include "core/import/ImportBatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace arkelo::test {

namespace {

// Encrypts with AES-256, the key size openBlob is given for thumbnails and previews; names are
// opened with AES-128 instead.
std::vector<uint8_t> sizedBlob(const std::vector<uint8_t> &plain, const QString &password)
{
    MemoryStream source(plain), blob;
    EncryptSizedStream(source, blob, password.toStdU16String(), int(AesKeySize::Aes256));
    return blob.takeBytes();
}

// Gives an absolute position in the file: offset 48 of record 2 is NodeTablePosition + 2 *
// FileInfoSize + 48.
size_t field(int record, size_t offset)
{
    return static_cast<size_t>(NodeTablePosition + FileInfoSize * record) + offset;
}

// Stores the low byte first, so 1000 (0x3E8) becomes E8 03 00 00. The cast to unsigned comes
// before the shift so that negative values shift as plain bits.
void writeI32(std::vector<uint8_t> &bytes, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// A range outside the file is reported as a test failure, but EXPECT does not stop the function,
// so the second check returns an empty vector instead of reading past the end.
std::vector<uint8_t> slice(const std::vector<uint8_t> &bytes, int64_t at, int64_t length)
{
    EXPECT_TRUE(at >= 0 && length >= 0 && at + length <= static_cast<int64_t>(bytes.size())) << at << " + " << length;
    if (at < 0 || length < 0 || at + length > static_cast<int64_t>(bytes.size()))
        return {};
    return {bytes.begin() + at, bytes.begin() + at + length};
}

std::vector<uint8_t> openBlob(const std::vector<uint8_t> &blob, const std::u16string &password, AesKeySize keySize)
{
    SpanStream source(blob.data(), static_cast<int64_t>(blob.size()));
    MemoryStream plain;
    DecryptSizedStream(source, plain, password, int(keySize));
    return plain.takeBytes();
}

} // namespace

// Uses EXPECT throughout, since gtest's ASSERT macros cannot be used in a constructor.
RewriteFixture::RewriteFixture(const QString &archive)
{
    const QString password = QString::fromUtf16(TestPassword);
    const QString folder = QFileInfo(archive).absolutePath();
    std::map<QString, StoredItem> sources;
    // The seed is fixed per file, so every run imports the same bytes. The files lie beside the
    // archive, where RewriteLeftovers passes over them because their names lack its prefix.
    auto source = [&](const QString &name, size_t size, uint32_t seed) {
        const QString path = folder + u'/' + name;
        WriteFileBytes(path, RandomBytes(size, seed));
        return path;
    };
    ArchiveTree tree;
    EXPECT_TRUE(CreateArchive(MakeArchiveRef(archive, password), tree).ok());
    ArchiveNode *docs = tree.addNode(tree.root(), QStringLiteral("docs"), FolderAt(1, QStringLiteral("docs")));
    {
        ImportBatch batch(tree, MakeArchiveRef(archive, password));
        EXPECT_TRUE(batch.begin().ok());
        // Imported first, so its content lies first; its node comes last in the table.
        EXPECT_TRUE(batch.addFile(tree.root(), source(QStringLiteral("gone.bin"), 5000, 1)).ok());
        // The sizes cover a short item that does not fill its last cipher block, one that runs
        // into a third chunk, and an empty one. The size also serves as the seed.
        const struct {
            const char *name;
            size_t size;
        } items[] = {{"a.txt", 3000}, {"big.bin", 2 * ContentChunkSize + 100}, {"empty.txt", 0}};
        for (const auto &item : items) {
            const QString name = QString::fromLatin1(item.name);
            const QString path = source(name, item.size, static_cast<uint32_t>(item.size));
            EXPECT_TRUE(batch.addFile(docs, path).ok());
            sources[name].content = ReadFileBytes(path);
        }
        EXPECT_TRUE(batch.commit().ok());
    }

    // Pictures for a.txt (slot 2), appended as an import lays them out; then the last slot,
    // gone.bin's, is dropped with its content left where it was.
    std::vector<uint8_t> bytes = ReadFileBytes(archive);
    StoredItem &a = sources[QStringLiteral("a.txt")];
    a.thumbnail = RandomBytes(1000, 7);
    a.preview = RandomBytes(3000, 8);
    const std::vector<uint8_t> thumb = sizedBlob(a.thumbnail, password), preview = sizedBlob(a.preview, password);
    // The position is the current end of the file, so it is written before the blob is appended;
    // the preview's position then falls right behind the thumbnail. The plain size and the
    // encrypted size follow in separate fields.
    WriteI64(bytes, field(2, 48), static_cast<int64_t>(bytes.size()));
    writeI32(bytes, field(2, 56), 1000);
    writeI32(bytes, field(2, 60), static_cast<int32_t>(thumb.size()));
    bytes.insert(bytes.end(), thumb.begin(), thumb.end());
    WriteI64(bytes, field(2, 64), static_cast<int64_t>(bytes.size()));
    writeI32(bytes, field(2, 72), 3000);
    writeI32(bytes, field(2, 76), static_cast<int32_t>(preview.size()));
    bytes.insert(bytes.end(), preview.begin(), preview.end());
    // Lowers the record count from six to five, which cuts off slot 5, gone.bin's.
    WriteI64(bytes, 16, 5);
    std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(field(5, 0)), FileInfoSize, uint8_t(0));
    WriteFileBytes(archive, bytes);

    expected = ReadIndependently(archive, password.toStdU16String());
    EXPECT_EQ(expected.size(), 5u) << "the root, docs and three items; gone.bin no more";
    // Guards the fixture itself: a mistake in the patching or the reader shows here, before any
    // rewrite runs. gone.bin was never put into sources, so it is not looked for.
    for (const auto &[name, item] : sources) {
        EXPECT_EQ(expected[name].content, item.content) << name.toStdString();
        EXPECT_EQ(expected[name].thumbnail, item.thumbnail) << name.toStdString();
        EXPECT_EQ(expected[name].preview, item.preview) << name.toStdString();
    }
    // Starts from the fixed header and table and adds only what the remaining items store.
    // gone.bin is not in expected, so its content is not counted, and a picture adds its blob size
    // only when there is one.
    compactSize = DataStartPosition;
    for (const auto &[name, item] : expected) {
        compactSize += ContentRegionSize(static_cast<int64_t>(item.content.size()));
        if (!item.thumbnail.empty())
            compactSize += SizedBlobSize(static_cast<int64_t>(item.thumbnail.size()));
        if (!item.preview.empty())
            compactSize += SizedBlobSize(static_cast<int64_t>(item.preview.size()));
    }
}

// Walks the records up to the count in the header and keys the result by decrypted name, so two
// records of one name would share an entry. Checksums are not compared, which lets damaged content
// come back for a test to look at.
std::map<QString, StoredItem> ReadIndependently(const QString &archive, const std::u16string &password)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(archive);
    std::map<QString, StoredItem> found;
    const int64_t count = ReadI64(bytes, 16);
    for (int record = 0; record < count; ++record) {
        const size_t textLength = ReadU16(bytes, field(record, 92));
        const std::vector<uint8_t> nameBytes = openBlob(slice(bytes, static_cast<int64_t>(field(record, 128)),
                                                              static_cast<int64_t>(textLength)), password, AesKeySize::Aes128);
        // The decrypted name is UTF-16, two bytes to a unit, hence half the byte count.
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(nameBytes.data()),
                                                static_cast<qsizetype>(nameBytes.size() / 2));
        StoredItem &item = found[name];
        item.kind = ReadI32(bytes, field(record, 4));
        // Records of these kinds, such as folders, keep only their kind; content and pictures stay
        // empty.
        if (item.kind < 2)
            continue;
        std::vector<uint8_t> region = slice(bytes, ReadI64(bytes, field(record, 24)), ReadI64(bytes, field(record, 40)));
        if (!region.empty()) {
            SpanStream cipher(region.data(), static_cast<int64_t>(region.size()));
            MemoryStream plain;
            DecryptStreamEcb(cipher, 0, MakeContentKey(password), plain);
            item.content = plain.takeBytes();
        }
        // Cuts off the padding of the last cipher block: a.txt's 3000 bytes take 188 blocks of 16,
        // or 3008 bytes, so 8 go. A region that is too short would be filled up with zeros.
        item.content.resize(static_cast<size_t>(ReadI64(bytes, field(record, 32))));
        // Position 0 stands for no thumbnail; the file's header lies there, so no blob can.
        if (const int64_t at = ReadI64(bytes, field(record, 48)); at != 0)
            item.thumbnail = openBlob(slice(bytes, at, ReadI32(bytes, field(record, 60))), password, AesKeySize::Aes256);
        if (const int64_t at = ReadI64(bytes, field(record, 64)); at > 0)
            item.preview = openBlob(slice(bytes, at, ReadI32(bytes, field(record, 76))), password, AesKeySize::Aes256);
    }
    return found;
}

// For r.lkbx this matches .r.lkbx.rewrite-* in the same folder. The names start with a dot, so
// without QDir::Hidden the list would come back empty even with leftovers present.
QStringList RewriteLeftovers(const QString &archive)
{
    const QFileInfo info(archive);
    return QDir(info.absolutePath()).entryList({u'.' + info.fileName() + QStringLiteral(".rewrite-*")}, QDir::Hidden | QDir::Files);
}

} // namespace arkelo::test

// The player's inputs on their own: an archive item through ItemInput and a file by path
// through PlainFileInput answer reads, seeks and sizes alike over the same bytes, and fail
// whatever comes after a Cancel.

#include "ArchiveFixtures.h"
#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/media/ItemInput.h"
#include "core/media/PlainFileInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace arkelo {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

constexpr int32_t ItemSize = 5000;

std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// `count` bytes from the input's position on, as many as it gave.
std::vector<uint8_t> ReadSome(mediapack::PlayerInput &input, int32_t count)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    const int32_t got = input.Read(bytes.data(), count);
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    return bytes;
}

std::vector<uint8_t> Plain(size_t from, size_t count)
{
    const std::vector<uint8_t> plain = Counting(ItemSize);
    return {plain.begin() + static_cast<ptrdiff_t>(from), plain.begin() + static_cast<ptrdiff_t>(from + count)};
}

// One archive holding the same counting bytes as a plain file beside it.
class PlayerInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        WriteFileBytes(PlainFile(), Counting(ItemSize));
        ArchiveTree tree;
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(Archive(), Password()), tree).ok());
        ImportBatch batch(tree, MakeArchiveRef(Archive(), Password()));
        ASSERT_TRUE(batch.begin().ok());
        ASSERT_TRUE(batch.addFile(tree.root(), PlainFile()).ok());
        ASSERT_TRUE(batch.commit().ok());
        s_item = tree.root()->child(0)->info();
    }
    static void TearDownTestSuite() { delete s_dir; }

    static QString Archive() { return s_dir->path(QStringLiteral("inputs.lkbx")); }
    static QString PlainFile() { return s_dir->path(QStringLiteral("counting.bin")); }
    static QString Password() { return QString::fromUtf16(test::TestPassword); }

    struct Source {
        const char *name;
        std::function<std::unique_ptr<mediapack::PlayerInput>()> make;
    };
    static std::vector<Source> Sources()
    {
        return {{"archive item", [] { return std::make_unique<ItemInput>(MakeArchiveRef(Archive(), Password()), s_item); }},
                {"plain file", [] { return std::make_unique<PlainFileInput>(PlainFile()); }}};
    }

    static inline test::TempDir *s_dir = nullptr;
    static inline TFileInfo s_item{};
};

TEST_F(PlayerInputTest, ReadsSeeksAndSizeAnswerAlike)
{
    for (const Source &source : Sources()) {
        SCOPED_TRACE(source.name);
        const std::unique_ptr<mediapack::PlayerInput> input = source.make();
        ASSERT_TRUE(input->Open());
        EXPECT_EQ(ReadSome(*input, 1000), Plain(0, 1000));
        EXPECT_EQ(input->Size(), ItemSize);
        EXPECT_EQ(ReadSome(*input, 10), Plain(1000, 10)) << "the size leaves the position alone";
        ASSERT_TRUE(input->Seek(ItemSize - 10));
        EXPECT_EQ(ReadSome(*input, 100), Plain(ItemSize - 10, 10));
        uint8_t byte = 0;
        EXPECT_EQ(input->Read(&byte, 1), 0) << "at the end";
        ASSERT_TRUE(input->Seek(ItemSize + 1000));
        EXPECT_EQ(input->Read(&byte, 1), 0) << "past the end";
        ASSERT_TRUE(input->Seek(3));
        EXPECT_EQ(ReadSome(*input, 5), Plain(3, 5));

        input->Cancel();
        EXPECT_EQ(input->Read(&byte, 1), -1);
        EXPECT_FALSE(input->Seek(0));
        input->Close();
    }
}

TEST_F(PlayerInputTest, ACancelBeforeTheOpenFailsIt)
{
    for (const Source &source : Sources()) {
        SCOPED_TRACE(source.name);
        const std::unique_ptr<mediapack::PlayerInput> input = source.make();
        input->Cancel();
        EXPECT_FALSE(input->Open());
        input->Close();
    }
    ItemInput item(MakeArchiveRef(Archive(), Password()), s_item);
    item.Cancel();
    EXPECT_FALSE(item.Open());
    EXPECT_TRUE(item.OpenError().ok()) << "a cancel is no fault of the archive's";
}

TEST_F(PlayerInputTest, AnItemTellsWhyItDidNotOpen)
{
    TFileInfo damaged = s_item;
    damaged.FileEncryptSize = ItemSize + 1;
    struct Case {
        const char *name;
        QString archive;
        TFileInfo info;
        ArchiveErrorCode error;
    };
    const Case cases[] = {{"no archive", s_dir->path(QStringLiteral("missing.lkbx")), s_item, ArchiveErrorCode::FileSystem},
                          {"damaged record", Archive(), damaged, ArchiveErrorCode::DamagedRecord}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemInput input(MakeArchiveRef(c.archive, Password()), c.info);
        EXPECT_FALSE(input.Open());
        EXPECT_EQ(input.OpenError().code, c.error);
        EXPECT_FALSE(input.OpenError().message.isEmpty());
        input.Close();
    }

    // A wrong password opens: only the bytes, which are not the item's, tell.
    ItemInput wrongKey(MakeArchiveRef(Archive(), QStringLiteral("not-it")), s_item);
    ASSERT_TRUE(wrongKey.Open());
    EXPECT_TRUE(wrongKey.OpenError().ok());
    EXPECT_NE(ReadSome(wrongKey, 1000), Plain(0, 1000));
    wrongKey.Close();
}

// The size comes from the record without opening anything, also when the archive is cut
// short, where reads still end at the last whole block the file holds.
TEST_F(PlayerInputTest, AnItemsSizeIsItsRecordsAndACutArchiveEndsItEarly)
{
    std::vector<uint8_t> bytes = ReadFileBytes(Archive());
    bytes.resize(static_cast<size_t>(s_item.FilePostion + 100 + 7));  // 6 whole blocks and a piece
    const QString cut = s_dir->path(QStringLiteral("cut.lkbx"));
    WriteFileBytes(cut, bytes);

    ItemInput input(MakeArchiveRef(cut, Password()), s_item);
    EXPECT_EQ(input.Size(), ItemSize);
    ASSERT_TRUE(input.Open());
    EXPECT_EQ(input.Size(), ItemSize);
    EXPECT_EQ(ReadSome(input, 1000), Plain(0, 96));
    uint8_t byte = 0;
    EXPECT_EQ(input.Read(&byte, 1), 0);
    input.Close();
}

TEST_F(PlayerInputTest, AnItemCountsThePlaintextItGave)
{
    ItemInput input(MakeArchiveRef(Archive(), Password()), s_item);
    ASSERT_TRUE(input.Open());
    EXPECT_EQ(ReadSome(input, 3000).size(), 3000u);
    ASSERT_TRUE(input.Seek(ItemSize - 100));
    EXPECT_EQ(ReadSome(input, 1000).size(), 100u);
    uint8_t byte = 0;
    EXPECT_EQ(input.Read(&byte, 1), 0);
    ASSERT_TRUE(input.Seek(0));
    EXPECT_EQ(ReadSome(input, 50).size(), 50u);
    EXPECT_EQ(input.BytesRead(), 3150);  // read twice counts twice
    input.Close();
}

// What the player window warns about at the end of a play: a content whose reads covered it
// and whose CRC-32 is not the record's; nothing before every byte was read.
TEST_F(PlayerInputTest, AnItemReadWholeTellsWhetherItsCrcMatches)
{
    for (const bool recordAltered : {false, true}) {
        SCOPED_TRACE(recordAltered ? "the record's CRC-32 altered" : "a sound item");
        TFileInfo info = s_item;
        if (recordAltered)
            info.FileCRC32 ^= 1;
        ItemInput input(MakeArchiveRef(Archive(), Password()), info);
        ASSERT_TRUE(input.Open());
        ASSERT_TRUE(input.Seek(ItemSize - 100));  // a container's index first
        EXPECT_EQ(ReadSome(input, 100).size(), 100u);
        ASSERT_TRUE(input.Seek(0));
        EXPECT_EQ(ReadSome(input, ItemSize - 101).size(), size_t(ItemSize - 101));
        EXPECT_EQ(input.ContentCrc(), std::nullopt);
        EXPECT_FALSE(input.ContentCrcMismatch()) << "not read whole yet";
        EXPECT_EQ(ReadSome(input, 1).size(), 1u);
        EXPECT_EQ(input.ContentCrc(), s_item.FileCRC32);
        EXPECT_EQ(input.ContentCrcMismatch(), recordAltered);
        input.Close();
    }
}

} // namespace
} // namespace arkelo

#include "ArchiveFixtures.h"

#include "core/archive/NodeName.h"
#include "core/crypto/AES.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

const QString Password = QString::fromUtf16(test::TestPassword);

TEST(NodeName, TextLenFollowsTheNameLength)
{
    const struct {
        qsizetype units;
        int textLen;
    } cases[] = {{0, 8}, {1, 24}, {8, 24}, {9, 40}, {264, 536}};
    for (const auto &c : cases) {
        TFileInfo info{};
        const QString name(c.units, u'名');
        ASSERT_TRUE(EncodeNodeName(name, info, Password).ok());
        EXPECT_EQ(info.TextLen, c.textLen) << c.units;
        QString back;
        ASSERT_TRUE(DecodeNodeName(info, Password, back).ok());
        EXPECT_EQ(back, name);
        EXPECT_EQ(back.isEmpty(), c.units == 0);
    }
}

TEST(NodeName, TooLongNameLeavesTheRecordAlone)
{
    TFileInfo info{};
    info.TextLen = 8;
    const ArchiveError error = EncodeNodeName(QString(265, u'x'), info, Password);
    EXPECT_EQ(error.code, ArchiveErrorCode::NameTooLong);
    EXPECT_EQ(info.TextLen, 8);
}

TEST(NodeName, BytesAreTheSizedBlobOfTheUtf16Name)
{
    // Against the crypto layer's own sized blob (selector 0), which follows the format.
    for (const QString &name : {QStringLiteral("photos.lkbx"), QString::fromUtf16(u"照片 2016.05"), QString(100, u'z')}) {
        TFileInfo info{};
        ASSERT_TRUE(EncodeNodeName(name, info, Password).ok());
        std::vector<uint8_t> plain;
        for (const QChar c : name) {
            plain.push_back(static_cast<uint8_t>(c.unicode() & 0xFF));
            plain.push_back(static_cast<uint8_t>(c.unicode() >> 8));
        }
        MemoryStream source(plain), blob;
        EncryptSizedStream(source, blob, Password.toStdU16String(), 0);
        ASSERT_EQ(blob.size(), info.TextLen);
        EXPECT_TRUE(std::equal(blob.bytes().begin(), blob.bytes().end(), info.Text));
        EXPECT_TRUE(std::all_of(info.Text + info.TextLen, info.Text + NodeTextCapacity, [](uint8_t b) { return b == 0; }));
    }
}

TEST(NodeName, WrongPasswordGivesOtherTextWithoutError)
{
    TFileInfo info{};
    ASSERT_TRUE(EncodeNodeName(QStringLiteral("holiday"), info, Password).ok());
    QString name;
    EXPECT_TRUE(DecodeNodeName(info, QStringLiteral("S3cret"), name).ok());
    EXPECT_NE(name, QStringLiteral("holiday"));
}

TEST(NodeName, DamagedTextIsRefused)
{
    const struct {
        uint16_t textLen;
        uint8_t storedLength;
        const char *message;
    } cases[] = {
        {612, 0, "TextLen 612 exceeds 550"},
        {552, 0, "TextLen 552 exceeds 550"},
        {7, 0, "TextLen 7 is not 8 plus a multiple of 16"},
        {30, 0, "TextLen 30 is not 8 plus a multiple of 16"},
        {24, 17, "name length 17 exceeds its 16 encrypted bytes"},
    };
    for (const auto &c : cases) {
        TFileInfo info{};
        info.TextLen = c.textLen;
        info.Text[0] = c.storedLength;
        QString name;
        const ArchiveError error = DecodeNodeName(info, Password, name);
        EXPECT_EQ(error.code, ArchiveErrorCode::DamagedRecord) << c.textLen;
        EXPECT_EQ(error.message.toStdString(), c.message);
    }
}

} // namespace
} // namespace arkelo

/*
 * Checks how a node's name is stored encrypted in its record and read back. Encoding fills Text
 * and TextLen from the name and the keys made from a password; decoding checks the lengths before
 * it gives a name. A name can be decoded alone or many at once through NodeNameCodec, and both
 * ways must agree. Decoding does not notice a wrong password, so its success shows only that the
 * lengths fit.
 */
#include "ArchiveFixtures.h"

#include "core/archive/ArchiveRef.h"
#include "core/archive/NodeName.h"
#include "core/crypto/AES.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace arkelo {
namespace {

const QString Password = QString::fromUtf16(test::TestPassword);

TEST(NodeName, TextLenFollowsTheNameLength)
{
    // TextLen is 8 plus the UTF-16 bytes rounded up to 16-byte blocks. Nine units are 18 bytes, so
    // two blocks and 40; eight units fill one block exactly and add no further one. The longest
    // name, 264 units, takes 33 blocks and 536.
    const struct {
        qsizetype units;
        int textLen;
    } cases[] = {{0, 8}, {1, 24}, {8, 24}, {9, 40}, {264, 536}};
    for (const auto &c : cases) {
        TFileInfo info{};
        const QString name(c.units, u'名');
        ASSERT_TRUE(EncodeNodeName(name, info, *KeysOfPassword(Password)).ok());
        EXPECT_EQ(info.TextLen, c.textLen) << c.units;
        QString back;
        ASSERT_TRUE(DecodeNodeName(info, *KeysOfPassword(Password), back).ok());
        EXPECT_EQ(back, name);
        EXPECT_EQ(back.isEmpty(), c.units == 0);
    }
}

TEST(NodeName, TooLongNameLeavesTheRecordAlone)
{
    TFileInfo info{};
    // 8 is the TextLen of an empty name, set beforehand so that a write by the refused call would
    // show.
    info.TextLen = 8;
    const ArchiveError error = EncodeNodeName(QString(265, u'x'), info, *KeysOfPassword(Password));
    EXPECT_EQ(error.code, ArchiveErrorCode::NameTooLong);
    EXPECT_EQ(info.TextLen, 8);
}

TEST(NodeName, BytesAreTheSizedBlobOfTheUtf16Name)
{
    // Against the crypto layer's own sized blob (selector 0), which follows the format.
    for (const QString &name : {QStringLiteral("photos.lkbx"), QString::fromUtf16(u"照片 2016.05"), QString(100, u'z')}) {
        TFileInfo info{};
        ASSERT_TRUE(EncodeNodeName(name, info, *KeysOfPassword(Password)).ok());
        std::vector<uint8_t> plain;
        // UTF-16 goes in low byte first, whatever the byte order of the machine.
        for (const QChar c : name) {
            plain.push_back(static_cast<uint8_t>(c.unicode() & 0xFF));
            plain.push_back(static_cast<uint8_t>(c.unicode() >> 8));
        }
        MemoryStream source(plain), blob;
        EncryptSizedStream(source, blob, Password.toStdU16String(), 0);
        ASSERT_EQ(blob.size(), info.TextLen);
        EXPECT_TRUE(std::equal(blob.bytes().begin(), blob.bytes().end(), info.Text));
        // The unused end of Text must be zero, so that no bytes of a longer earlier name stay in
        // the record.
        EXPECT_TRUE(std::all_of(info.Text + info.TextLen, info.Text + NodeTextCapacity, [](uint8_t b) { return b == 0; }));
    }
}

TEST(NodeName, WrongPasswordGivesOtherTextWithoutError)
{
    // The stored length is not encrypted, so it passes the check under any key and only the
    // characters come out different.
    TFileInfo info{};
    ASSERT_TRUE(EncodeNodeName(QStringLiteral("holiday"), info, *KeysOfPassword(Password)).ok());
    QString name;
    EXPECT_TRUE(DecodeNodeName(info, *KeysOfPassword(QStringLiteral("S3cret")), name).ok());
    EXPECT_NE(name, QStringLiteral("holiday"));
}

TEST(NodeName, DamagedTextIsRefused)
{
    // 552 is 8 plus 34 blocks, a correct form that is refused only for its size. 612 breaks both
    // rules and reports the size, so that check comes first. With TextLen 24 there is one block,
    // which cannot hold a name of 17 bytes.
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
        const ArchiveError error = DecodeNodeName(info, *KeysOfPassword(Password), name);
        EXPECT_EQ(error.code, ArchiveErrorCode::DamagedRecord) << c.textLen;
        EXPECT_EQ(error.message.toStdString(), c.message);
    }
}

// Names decoded together share one allocation; each must still behave as a string of its
// own: outliving the others, changed without touching them, '\0'-terminated.
TEST(NodeName, ManyNamesDecodeAlikeAndStandAlone)
{
    // Empty, one unit, non-ASCII and the longest name lie side by side, so a wrong offset into the
    // shared characters would spoil a neighbour.
    const QStringList originals = {QStringLiteral("a"), QString(), QStringLiteral("照片 2024"), QStringLiteral("x").repeated(264),
                                   QStringLiteral("damaged"), QStringLiteral("IMG_0001.jpg")};
    std::vector<TFileInfo> records(static_cast<size_t>(originals.size()));
    for (qsizetype i = 0; i < originals.size(); ++i)
        ASSERT_TRUE(EncodeNodeName(originals[i], records[static_cast<size_t>(i)], *KeysOfPassword(Password)).ok());
    // 30 less 8 is 22, no multiple of 16, so this record fails the length check while those around
    // it stay good.
    records[4].TextLen = 30;

    const auto codecKeys = KeysOfPassword(Password);

    const NodeNameCodec codec(*codecKeys);
    // The slots are filled beforehand because decodeMany returns no error for a single record: an
    // unchanged slot is the only sign of failure.
    std::vector<QString> names(records.size(), QStringLiteral("untouched"));
    codec.decodeMany(records, names);
    for (size_t i = 0; i < records.size(); ++i) {
        QString one;
        if (i == 4) {
            EXPECT_FALSE(codec.decode(records[i], one).ok());
            EXPECT_EQ(names[i], QStringLiteral("untouched")) << "a record that fails the check keeps its slot";
            continue;
        }
        ASSERT_TRUE(codec.decode(records[i], one).ok());
        EXPECT_EQ(names[i], one) << i;
        EXPECT_EQ(names[i], originals[static_cast<qsizetype>(i)]) << i;
        EXPECT_EQ(names[i].utf16()[names[i].size()], 0) << i;
    }

    // A second handle on the same characters, which must stay valid when the vector is cleared
    // below.
    QString kept = names[2];
    // Growing, shortening and writing in place are the three ways a change could reach a
    // neighbour's characters.
    names[0].append(QStringLiteral("bc"));
    names[3].truncate(3);
    names[5][0] = u'i';
    EXPECT_EQ(names[0], QStringLiteral("abc"));
    EXPECT_EQ(names[2], QStringLiteral("照片 2024"));
    EXPECT_EQ(names[5], QStringLiteral("iMG_0001.jpg"));
    names.clear();
    EXPECT_EQ(kept, QStringLiteral("照片 2024"));
    kept.append(QStringLiteral(" 夏"));
    EXPECT_EQ(kept, QStringLiteral("照片 2024 夏"));
}

} // namespace
} // namespace arkelo

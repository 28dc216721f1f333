#include "core/archive/ItemKinds.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(ItemKinds, ExtensionListsMatchBySubstring)
{
    const struct {
        const char16_t *name;
        ItemKind kind;
    } cases[] = {
        {u"clip.mp4", ItemKind::Video},
        {u"clip.MP", ItemKind::Video},       // prefix of .MP4
        {u"clip.m", ItemKind::Video},        // prefix of .MKV
        {u"ends with dot.", ItemKind::Video}, // "." alone occurs in the list
        {u"x.Jpeg", ItemKind::Photo},
        {u"x.JP", ItemKind::Photo},
        {u"song.mka", ItemKind::Audio},
        {u"notes.Txt", ItemKind::Text},
        {u"notes.text", ItemKind::Other},
        {u"notes.tx", ItemKind::Other},      // the text test is exact
        {u"README", ItemKind::Other},
        {u"dir.mp4/README", ItemKind::Other}, // a folder's dot is not the extension
        {u"archive.tar.gz", ItemKind::Other},
        {u"照片.PNG", ItemKind::Photo},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemKindForFileName(QString::fromUtf16(c.name)), c.kind) << QString::fromUtf16(c.name).toStdString();
}

TEST(ItemKinds, TestsAreTriedInOrder)
{
    // ".A" occurs in the video list (".ASF") and in the audio list: video wins.
    EXPECT_TRUE(IsAudioFile(QStringLiteral("x.A")));
    EXPECT_EQ(ItemKindForFileName(QStringLiteral("x.A")), ItemKind::Video);
    EXPECT_FALSE(IsVideoFile(QStringLiteral("no-extension")));
}

} // namespace
} // namespace arkelo

#include "core/archive/ItemKinds.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(ItemKinds, ExtensionMustBeAListedOneExactly)
{
    const struct {
        const char16_t *name;
        ItemKind kind;
    } cases[] = {
        {u"clip.mp4", ItemKind::Video},
        {u"clip.MP", ItemKind::Other},       // a prefix of .MP4 is not .MP4
        {u"view.m", ItemKind::Other},
        {u"main.o", ItemKind::Other},
        {u"libx.a", ItemKind::Other},
        {u"ends with dot.", ItemKind::Other},
        {u"x.Jpeg", ItemKind::Photo},
        {u"x.JP", ItemKind::Other},
        {u"x.PNG;", ItemKind::Other},        // the list's separator is not part of an entry
        {u"song.mka", ItemKind::Audio},
        {u"notes.Txt", ItemKind::Text},
        {u"notes.text", ItemKind::Other},
        {u"notes.tx", ItemKind::Other},      // the text test is exact
        {u"letter.rtf", ItemKind::Text},     // the text panel shows RTF formatted
        {u"LETTER.RTF", ItemKind::Text},
        {u"letter.rtfd", ItemKind::Other},
        {u"manual.pdf", ItemKind::Other},
        {u"table.docx", ItemKind::Other},
        {u"README", ItemKind::Other},
        {u"dir.mp4/README", ItemKind::Other}, // a folder's dot is not the extension
        {u"archive.tar.gz", ItemKind::Other},
        {u"照片.PNG", ItemKind::Photo},
        {u"IMG_0001.HEIC", ItemKind::Photo},  // what phones take
        {u"scan.heif", ItemKind::Photo},
        {u"frame.avif", ItemKind::Photo},
        {u"sticker.webp", ItemKind::Photo},
        {u"sticker.web", ItemKind::Other},
        {u"IMG_0001.HEICS", ItemKind::Other},  // a HEIF sequence is no photo
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemKindForFileName(QString::fromUtf16(c.name)), c.kind) << QString::fromUtf16(c.name).toStdString();
}

TEST(ItemKinds, EachListHoldsItsOwnExtensions)
{
    EXPECT_TRUE(IsAudioFile(QStringLiteral("x.mka")));
    EXPECT_FALSE(IsVideoFile(QStringLiteral("x.mka")));
    EXPECT_TRUE(IsVideoFile(QStringLiteral("x.mkv")));
    EXPECT_FALSE(IsVideoFile(QStringLiteral("no-extension")));
}

} // namespace
} // namespace arkelo

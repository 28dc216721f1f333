/*
 * Checks that SafeDiskName turns a name into one the disk can take as a single file name:
 * separators and control characters become underscores, dot names get a prefix, and long names are
 * cut to 255 bytes of UTF-8.
 */
#include "core/export/SafeName.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

QString q(const char16_t *text) { return QString::fromUtf16(text); }

TEST(SafeName, NamesThatCouldLeaveTheDirectoryAreChanged)
{
    const struct {
        const char16_t *name;
        const char16_t *safe;
    } cases[] = {
        {u"report.txt", u"report.txt"},
        {u"照片 (1).jpg", u"照片 (1).jpg"},
        {u"..", u"_.."},
        {u".", u"_."},
        {u"", u"_"},
        {u"../../etc/passwd", u".._.._etc_passwd"},
        {u"a\\b", u"a_b"},
        {u"/abs", u"_abs"},
        {u"...", u"..."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeDiskName(q(c.name)).toStdString(), q(c.safe).toStdString());
    // The null character is added as a QChar because q() would stop reading at it.
    EXPECT_EQ(SafeDiskName(QString(QChar(0)) + u"x\nz"), q(u"_x_z"));
}

TEST(SafeName, LongNamesFitTheFileSystemKeepingTheExtension)
{
    const QString chinese = QString(200, u'文') + u".txt";  // 604 bytes in UTF-8
    const QString safe = SafeDiskName(chinese);
    EXPECT_LE(safe.toUtf8().size(), 255);
    EXPECT_TRUE(safe.endsWith(u".txt"));
    // 83 characters of 3 bytes plus 4 for the extension make 253; one more would make 256.
    EXPECT_EQ(safe, QString(83, u'文') + u".txt");

    const QString emoji = QString(300, u'x').replace(0, 2, QString::fromUtf16(u"😀"));
    EXPECT_LE(SafeDiskName(emoji).toUtf8().size(), 255);
    const QString exact(255, u'x');
    EXPECT_EQ(SafeDiskName(exact), exact);
}

} // namespace
} // namespace arkelo

/*
 * Checks that WipeUnsharedString zeroes a string in place, keeping its length, only while no other
 * QString shares its buffer.
 */
#include "core/archive/SecretText.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(SecretText, AnUnsharedPasswordIsWipedAndASharedOneLeftToItsOwners)
{
    // Copying from the raw characters gives this string a buffer of its own.
    QString own(QStringLiteral("secret").constData(), 6);
    WipeUnsharedString(own);
    EXPECT_EQ(own, QString(6, QChar(0)));

    const QString owner = QStringLiteral("secret") + QString();
    QString shared = owner;
    WipeUnsharedString(shared);
    EXPECT_EQ(owner, QStringLiteral("secret"));
    EXPECT_EQ(shared, QStringLiteral("secret"));
}

} // namespace
} // namespace arkelo

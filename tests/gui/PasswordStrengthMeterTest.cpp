/*
 * Checks the wording of attack times, then a strength meter attached to two plain line edits. Text
 * set in the first edit updates the verdict and the label; the generate button fills both edits,
 * shows the password in a message and copies it if the answer is yes.
 */
#include "gui/archive/PasswordStrengthMeter.h"

#include "ScriptedDialogs.h"

#include "core/crypto/PasswordGenerator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(PasswordStrengthMeter, OfflineTimesInWords)
{
    constexpr double Year = 365.25 * 86400;
    // Part units are cut, not rounded up: 3600 * 3.5 s is three and a half hours and reads as 3.
    // Large counts use 万 (10^4) and 亿 (10^8), so 5e9 years read as 50 亿; 1e13 lies beyond the last
    // step of 10^12.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0.02, "不到 1 秒"},   {59, "约 59 秒"},        {3600 * 3.5, "约 3 小时"}, {86400 * 2, "约 2 天"},
        {Year * 250, "约 250 年"}, {Year * 3e4, "约 3 万年"}, {Year * 5e9, "约 50 亿年"}, {Year * 1e13, "超过一万亿年"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OfflineAttackTimeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(PasswordStrengthMeter, FollowsTypingWarnsBelowTheSafeLevelAndGeneratesAStrongPassword)
{
    test::ScriptedDialogs dialogs;
    QWidget form;
    auto *password = new QLineEdit(&form);
    auto *confirmation = new QLineEdit(&form);
    TPasswordStrengthMeter meter(password, confirmation, &form);
    EXPECT_TRUE(meter.LblStrength->text().isEmpty());

    password->setText(QStringLiteral("123456"));
    EXPECT_EQ(meter.strength().verdict, PasswordVerdict::VeryWeak);
    EXPECT_TRUE(meter.LblStrength->text().contains(QStringLiteral("很弱")));
    EXPECT_TRUE(meter.LblStrength->text().contains(QStringLiteral("建议")));

    QGuiApplication::clipboard()->clear();
    // The question comes up inside click(), so its answer must be queued before.
    dialogs.questionAnswers.push_back(true);  // copy it
    meter.BtnGenerate->click();
    const QString generated = password->text();
    EXPECT_EQ(generated.size(), GeneratedPasswordLength);
    EXPECT_EQ(confirmation->text(), generated);
    EXPECT_TRUE(meter.strength().safe()) << "the generator's own strength, whatever patterns the estimator sees";
    EXPECT_NEAR(meter.strength().bits, 95.3, 0.1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages.front().text.contains(generated)) << "the user sees the password to write it down";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), generated);
}

} // namespace
} // namespace arkelo

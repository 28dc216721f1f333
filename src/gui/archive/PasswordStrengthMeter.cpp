/*
 * Shows a strength line that follows a password field and can fill that field with a generated
 * password. Each text change runs passwordChanged, which rates the text, stores the result for
 * strength() and rewrites the label. BtnGenerateClick relies on the same path: setting the field's
 * text triggers the rating, so m_generated has to be stored before the field is filled.
 */
#include "PasswordStrengthMeter.h"

#include "gui/common/Dialogs.h"

#include "core/crypto/PasswordGenerator.h"
#include "core/crypto/SecureWipe.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace arkelo {

// Picks the largest unit that fits and rounds down. For 7200 seconds the day entry (86400) is too
// large and the hour entry (3600) fits, so the count is floor(7200 / 3600) = 2 and the text reads
// "约 2 小时".
QString OfflineAttackTimeText(double seconds)
{
    // Whole phrases rather than unit names: not every language counts years in ten thousands.
    struct Unit {
        double seconds;
        const char *phrase;
    };
    constexpr double Year = 365.25 * 86400;
    // Must stay in descending order, because the first entry not above the value wins.
    static const Unit units[] = {
        {1e8 * Year, QT_TRANSLATE_NOOP("PasswordStrengthMeter", "约 %1 亿年")},
        {1e4 * Year, QT_TRANSLATE_NOOP("PasswordStrengthMeter", "约 %1 万年")},
        {Year, QT_TRANSLATE_NOOP("PasswordStrengthMeter", "约 %1 年")},
        {86400, QT_TRANSLATE_NOOP("PasswordStrengthMeter", "约 %1 天")},
        {3600, QT_TRANSLATE_NOOP("PasswordStrengthMeter", "约 %1 小时")},
        {60, QT_TRANSLATE_NOOP("PasswordStrengthMeter", "约 %1 分钟")},
        {1, QT_TRANSLATE_NOOP("PasswordStrengthMeter", "约 %1 秒")},
    };
    // Zero and fractions of a second match no entry in the table, so they are answered here.
    if (seconds < 1)
        return QCoreApplication::translate("PasswordStrengthMeter", "不到 1 秒");
    // Caps the count: just below this limit the largest unit gives at most 9999, which arg() still
    // prints as a plain number rather than with an exponent.
    if (seconds >= 1e12 * Year)
        return QCoreApplication::translate("PasswordStrengthMeter", "超过一万亿年");
    for (const Unit &unit : units)
        if (seconds >= unit.seconds)
            return QCoreApplication::translate("PasswordStrengthMeter", unit.phrase).arg(std::floor(seconds / unit.seconds));
    // Reached only by a value for which every comparison is false, such as NaN.
    return {};
}

QString PasswordStrengthText(const PasswordStrength &strength)
{
    // Indexed by the numeric value of the verdict, so the order must match that enumeration and a
    // new verdict needs an entry here.
    static const char *const verdicts[] = {
        QT_TRANSLATE_NOOP("PasswordStrengthMeter", "很弱"), QT_TRANSLATE_NOOP("PasswordStrengthMeter", "弱"),
        QT_TRANSLATE_NOOP("PasswordStrengthMeter", "一般"), QT_TRANSLATE_NOOP("PasswordStrengthMeter", "强")};
    QString text = QCoreApplication::translate("PasswordStrengthMeter", "密码强度：%1。拿到档案副本的人每秒可猜 100 亿次，猜中需%2。")
                       .arg(QCoreApplication::translate("PasswordStrengthMeter", verdicts[static_cast<int>(strength.verdict)]),
                            OfflineAttackTimeText(strength.secondsOffline));
    if (!strength.safe())
        text += QCoreApplication::translate("PasswordStrengthMeter", "\n建议用更长、更随机的密码，或点“生成”。");
    return text;
}

// Both fields must already exist and outlive the meter's use of them, since it keeps the bare
// pointers and does not own them.
TPasswordStrengthMeter::TPasswordStrengthMeter(QLineEdit *password, QLineEdit *confirmation, QWidget *parent)
    : QWidget(parent)
    , m_password(password)
    , m_confirmation(confirmation)
{
    LblStrength = new QLabel(this);
    LblStrength->setObjectName(QStringLiteral("LblStrength"));
    LblStrength->setWordWrap(true);
    BtnGenerate = new QPushButton(tr("生成(&G)"), this);
    BtnGenerate->setObjectName(QStringLiteral("BtnGenerate"));
    BtnGenerate->setToolTip(tr("生成一个 16 个字符的随机密码"));
    // Return still creates the archive after a click here.
    BtnGenerate->setAutoDefault(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LblStrength, 1);
    row->addWidget(BtnGenerate, 0, Qt::AlignTop);

    connect(m_password, &QLineEdit::textChanged, this, &TPasswordStrengthMeter::passwordChanged);
    connect(BtnGenerate, &QPushButton::clicked, this, &TPasswordStrengthMeter::BtnGenerateClick);
    // Rates whatever the field already holds, since textChanged reports only later changes.
    passwordChanged(m_password->text());
}

// Only an exact match with the last generated password gets the generator's figure. Changing one
// character hands the text to the estimator, and restoring it brings the generator's figure back.
void TPasswordStrengthMeter::passwordChanged(const QString &text)
{
    // The estimator now and then sees a pattern in a random password; the generator knows
    // what its own holds.
    if (!m_generated.isEmpty() && text == m_generated) {
        m_strength = StrengthOfBits(GeneratedPasswordBits());
    } else {
        // The UTF-8 copy has a name so that it can be overwritten after the estimate; the view
        // points into it, so the wipe has to come last.
        QByteArray utf8 = text.toUtf8();
        m_strength = EstimatePasswordStrength(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
        SecureWipe(utf8.data(), static_cast<size_t>(utf8.size()));
    }
    // An empty field shows no line at all, although m_strength is still updated.
    LblStrength->setText(text.isEmpty() ? QString() : PasswordStrengthText(m_strength));
}

void TPasswordStrengthMeter::BtnGenerateClick()
{
    std::string generated = GeneratePassword();
    const QString password = QString::fromLatin1(generated);
    // The QString has its own copy by now, so wiping the source does not affect it.
    SecureWipe(generated.data(), generated.size());
    // Set before the field: setText runs passwordChanged at once, which would otherwise compare
    // against the previous password and use the estimator.
    m_generated = password;
    m_password->setText(password);
    m_confirmation->setText(password);
    const QString question = tr("已生成新密码：\n\n%1\n\n请把它记在安全的地方：忘记密码，档案里的内容就再也打不开了。"
                                "\n要把它复制到剪贴板吗？（锁定或退出时会清除）")
                                 .arg(password);
    // Answering no skips only the clipboard; both fields keep the new password.
    if (AskYesNo(this, MsgCaption::Hint, question))
        QGuiApplication::clipboard()->setText(password);
}

} // namespace arkelo

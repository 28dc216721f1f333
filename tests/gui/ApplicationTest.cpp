// The application's set-up: the captions stay the program's own, and Qt's own texts come
// in the interface's language.

#include "gui/app/AppEntry.h"
#include "gui/common/Dialogs.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace arkelo {
namespace {

TEST(Application, CaptionsGetNoProgramNameAppended)
{
    ConfigureApplication();
    // Qt appends a display name to every caption once one is set; unset, it follows the
    // application name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(name, QStringLiteral("Arkelo"));
}

TEST(Application, MessageBoxesCarryTheirCaptionAndIcon)
{
    const struct {
        MsgCaption caption;
        MsgIcon icon;
        const char16_t *title;
        QMessageBox::Icon shownIcon;
        int buttons;
    } cases[] = {
        {MsgCaption::Hint, MsgIcon::Warning, u"提示", QMessageBox::Warning, 1},
        {MsgCaption::Info, MsgIcon::Information, u"信息", QMessageBox::Information, 1},
        {MsgCaption::HintInfo, MsgIcon::Question, u"提示信息", QMessageBox::Question, 2},
        {MsgCaption::Help, MsgIcon::Information, u"帮助", QMessageBox::Information, 1},
        {MsgCaption::Program, MsgIcon::Error, u"Arkelo", QMessageBox::Critical, 1},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, c.caption, c.icon, QStringLiteral("text"));
        EXPECT_EQ(box->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(box->icon(), c.shownIcon);
        EXPECT_EQ(box->buttons().size(), c.buttons);
    }
}

TEST(Application, QtsOwnTextsAreSimplifiedChinese)
{
    ASSERT_TRUE(ConfigureApplication()) << "Qt's translations (qt6-translations-l10n) are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(menu->actions().constFirst()->text().startsWith(QStringLiteral("撤消(&U)")))
        << menu->actions().constFirst()->text().toStdString();
}

} // namespace
} // namespace arkelo

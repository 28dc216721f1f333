// The application's set-up: the captions stay the program's own, and Qt's own texts come
// in the interface's language.

#include "gui/app/AppEntry.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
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

// The application's set-up: the captions stay the program's own, and Qt's own texts come
// in the interface's language.

#include "gui/app/AppEntry.h"
#include "gui/common/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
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

TEST(Application, FileDialogsNameTypesInChineseAndShowTheirColumnsWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("照片")));
    const QString longName = QString(60, u'长') + QStringLiteral(".pdf");
    for (const QString &name : {longName, QStringLiteral("README"), QStringLiteral("a.tar.gz")}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        QString name;
        const char16_t *type;
    } cases[] = {
        {QStringLiteral("照片"), u"文件夹"},
        {longName, u"PDF 文件"},
        {QStringLiteral("README"), u"文件"},
        {QStringLiteral("a.tar.gz"), u"GZ 文件"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileTypeText(QFileInfo(dir.filePath(c.name))), QString::fromUtf16(c.type)) << c.name.toStdString();

    QFileDialog dialog(nullptr, QStringLiteral("t"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(820, 500);
    FitFileDialogColumns(dialog);
    dialog.show();
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) == 4; }, 5000));
    QTest::qWait(50);  // the header sizes itself after the rows arrive
    const QHeaderView *header = details->header();
    int used = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        used += header->sectionSize(column);
        if (column == 0)
            continue;
        const QAbstractItemModel *model = details->model();
        for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
            const QString text = model->index(row, column, details->rootIndex()).data().toString();
            EXPECT_GT(header->sectionSize(column), details->fontMetrics().horizontalAdvance(text))
                << "column " << column << " cuts " << text.toStdString();
        }
    }
    EXPECT_EQ(used, header->viewport()->width()) << "the columns fill the view";
    EXPECT_GT(header->sectionSize(0), header->sectionSize(1)) << "the name takes the room the others leave";
}

} // namespace
} // namespace arkelo

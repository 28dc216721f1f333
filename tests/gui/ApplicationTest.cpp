// The application's set-up: the captions stay the program's own, and Qt's own texts come
// in the interface's language.

#include "gui/app/AppEntry.h"
#include "gui/common/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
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
    ConfigureApplication(InterfaceLanguage::Chinese);
    // Qt appends a display name to every caption once one is set; unset, it follows the
    // application name.
    const QString name = QCoreApplication::applicationName();
    // With a display name set, a change of the application name would not reach it; that it turns
    // into "probe" shows none is set.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    // The name belongs to the whole process, so it is put back for the tests that run after this
    // one.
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
        // The box is built but not shown, so its caption, icon and buttons can be read without
        // anyone having to close it.
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, c.caption, c.icon, QStringLiteral("text"));
        EXPECT_EQ(box->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(box->icon(), c.shownIcon);
        EXPECT_EQ(box->buttons().size(), c.buttons);
    }
}

TEST(Application, QtsOwnTextsAreSimplifiedChinese)
{
    // Stops here when the translations did not load, as the texts compared below would then not be
    // Chinese.
    ASSERT_TRUE(ConfigureApplication(InterfaceLanguage::Chinese)) << "Qt's translations (qt6-translations-l10n) are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QLineEdit edit;
    // createStandardContextMenu hands its menu over to the caller, so the unique_ptr has to delete
    // it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    // Only the start is compared, because Qt adds the shortcut behind the text.
    EXPECT_TRUE(menu->actions().constFirst()->text().startsWith(QStringLiteral("撤消(&U)")))
        << menu->actions().constFirst()->text().toStdString();
}

TEST(Application, FileDialogsShowTheirColumnsInChineseAndWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("照片")));
    // 60 characters of 3 bytes and 4 for the extension are 184 bytes: long for a column, yet
    // within a 255-byte file name.
    const QString longName = QString(60, u'长') + QStringLiteral(".pdf");
    for (const QString &name : {longName, QStringLiteral("README"), QStringLiteral("a.tar.gz")}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // README is large enough to be shown in another unit than the 14-byte files: 3000 / 1024
        // is 2.93 KiB.
        file.write(QByteArray(name == QStringLiteral("README") ? 3000 : 14, 'x'));
    }

    QFileDialog dialog(nullptr, QStringLiteral("t"), dir.path());
    PrepareFileDialog(dialog);
    // The rest of the test depends on this: the tree view looked up by name belongs to Qt's own
    // dialog and is not found in a native one.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QAbstractItemModel *model = details->model();
    // The file model reads the directory in the background, so the rows are waited for: three
    // files and one folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(details->rootIndex()) == 4; }, 5000));
    QTest::qWait(50);  // the header sizes itself after the rows arrive

    // Gives the size, type and date shown for the named entry. A name that is not listed gives an
    // empty list, which the size check in the loop over the cases reports.
    const auto row = [&](const QString &name) {
        QStringList cells;
        for (int r = 0; r < model->rowCount(details->rootIndex()); ++r) {
            if (model->index(r, 0, details->rootIndex()).data().toString() != name)
                continue;
            for (int column = 1; column < 4; ++column)
                cells << model->index(r, column, details->rootIndex()).data().toString();
        }
        return cells;
    };
    // The file's time differs from run to run, so the expected text is made from it, in the
    // Chinese locale's short format.
    const QString date = QLocale(QLocale::Chinese, QLocale::China)
                             .toString(QFileInfo(dir.filePath(QStringLiteral("README"))).lastModified(), QLocale::ShortFormat);
    const struct {
        QString name;
        QStringList cells;  // size, type, date
    } cases[] = {
        {QStringLiteral("照片"), {QString(), QStringLiteral("文件夹"), QString()}},
        {longName, {QStringLiteral("14 字节"), QStringLiteral("PDF 文件"), QString()}},
        {QStringLiteral("README"), {QStringLiteral("2.93 KiB"), QStringLiteral("文件"), date}},
        {QStringLiteral("a.tar.gz"), {QStringLiteral("14 字节"), QStringLiteral("GZ 文件"), QString()}},
    };
    for (const auto &c : cases) {
        const QStringList cells = row(c.name);
        ASSERT_EQ(cells.size(), 3) << c.name.toStdString();
        EXPECT_EQ(cells[0], c.cells[0]) << c.name.toStdString();
        EXPECT_EQ(cells[1], c.cells[1]) << c.name.toStdString();
        // An empty date in the table means it is not compared, while an empty size is: the folder
        // must show none.
        if (!c.cells[2].isEmpty()) {
            EXPECT_EQ(cells[2], c.cells[2]) << c.name.toStdString();
        }
    }

    const QHeaderView *header = details->header();
    int used = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // Hidden columns take no room, so the sum covers just what is seen, the name column
        // included.
        used += header->sectionSize(column);
        if (column == 0)
            continue;
        for (int r = 0; r < model->rowCount(details->rootIndex()); ++r) {
            const QString text = model->index(r, column, details->rootIndex()).data().toString();
            // Strictly wider than the text, since a cell also needs some room for its margins.
            EXPECT_GT(header->sectionSize(column), details->fontMetrics().horizontalAdvance(text))
                << "column " << column << " cuts " << text.toStdString();
        }
    }
    EXPECT_EQ(used, header->viewport()->width()) << "the columns fill the view";
    EXPECT_GT(header->sectionSize(0), header->sectionSize(1)) << "the name takes the room the others leave";
}

} // namespace
} // namespace arkelo

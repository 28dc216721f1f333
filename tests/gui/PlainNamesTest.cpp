// Names from an archive, and paths, are shown as plain text wherever Qt would otherwise
// guess rich text from their look: a name like <img src=...> must never load anything.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/archive/UnitLogin.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/UnitImage.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// Taken as rich text this string loses its tags, so comparing the visible text with the whole
// string fails wherever Qt interpreted it.
const QString Markup = QStringLiteral("<img src=\"file:///etc/hostname\"><b>x</b>");

// What a person sees of `text` shown in `format`, decided the way Qt decides for labels
// and tooltips.
QString seenAs(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    QTextDocument document;
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        document.setHtml(text);
    else
        document.setPlainText(text);
    // The document gives back what would be drawn. Text that was escaped first returns as the
    // original name, and raw markup comes back without its tags, so both a plain format and proper
    // escaping pass.
    return document.toPlainText();
}

TEST(PlainNames, TreeTooltipStatusAndViewerTitleShowTheNameAsIs)
{
    test::QuietSettings quiet;
    test::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.lkbx"));
    {
        // The inner scope ends the builder before the main window opens the same file.
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), Markup, ItemKind::Photo, {QByteArray("p")});
        b.save();
    }
    TFmMain window;
    TFmImage image;
    window.setViewers(&image, nullptr);
    window.show();
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    TArchiveBrowser *browser = window.browser();
    ArchiveNode *photo = browser->selectedNode()->child(0);

    // The tooltip Qt shows over the row.
    QTreeView *tree = browser->treeView();
    const QModelIndex row = browser->treeModel()->indexOf(photo);
    // visualRect is in the viewport's coordinates, so the help event goes to the viewport and not
    // to the tree itself.
    const QPoint at = tree->visualRect(row).center();
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    const QString shownTip = QToolTip::text();
    // The tooltip is shared by the whole application, so it is taken down once its text has been
    // read.
    QToolTip::hideText();
    EXPECT_EQ(seenAs(shownTip), Markup);

    // Checking the format rather than one text covers whatever a panel shows later.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window.statusPanel(i)->textFormat(), Qt::PlainText) << "status panel " << i;

    browser->selectNode(photo);
    browser->ViewSelectedPhoto();
    EXPECT_EQ(image.node(), photo);
    EXPECT_EQ(image.windowTitle(), QStringLiteral("Arkelo - 照片查看器")) << "the viewer's caption is its own";
}

TEST(PlainNames, PasswordDialogAndMessagesShowPathsAsIs)
{
    // Markup stands in a folder name as well as in the file name, so escaping only the last part
    // of the path would fail.
    const QString path = QStringLiteral("/home/someone/<img src=x.png>/") + Markup + QStringLiteral(".lkbx");

    TFmLogin login(path);
    const QLabel *label = login.findChild<QLabel *>(QStringLiteral("LabelFileName"));
    QString shownPath = seenAs(label->text(), label->textFormat());
    // U+200B is an invisible place to break a line. The label may contain it, while the tooltip
    // below must match the path exactly.
    shownPath.remove(QChar(0x200B));
    EXPECT_EQ(shownPath, path);
    EXPECT_EQ(seenAs(label->toolTip()), path);

    // The box is built but not run, so its text and format can be read without anyone to close it.
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, MsgCaption::Info, MsgIcon::Information,
                                                            QStringLiteral("加密档案文件名: ") + path);
    EXPECT_EQ(seenAs(box->text(), box->textFormat()), QStringLiteral("加密档案文件名: ") + path);
}

} // namespace
} // namespace arkelo

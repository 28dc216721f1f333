// The archive browser: list rows and status texts per kind, the preview panels, the
// double-click rules, photo navigation, and a virtual list that reads nothing it does not
// paint.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/browser/BrowserTexts.h"
#include "gui/browser/ItemListModel.h"
#include "gui/browser/ItemListView.h"
#include "gui/browser/PreviewPanels.h"
#include "gui/common/PictureDecode.h"
#include "gui/common/PictureLoader.h"
#include "gui/common/TextDecode.h"
#include "gui/player/UnitPlayer.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/Slideshow.h"
#include "gui/viewers/UnitImage.h"

#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSet>
#include <QSignalSpy>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ItemSpec;

// One panel takes all the byte strings in turn, so each load must also replace the text left by
// the one before. Every string spells the same two characters, which makes a wrongly chosen
// encoding show up as different text.
TEST(PanelText, EncodingFollowsTheByteOrderMarkElseGbk)
{
    // In the little-endian case the bytes 60 4F after the mark are U+4F60 and 7D 59 are U+597D.
    // The big-endian case holds the same two code units with their bytes swapped. The last case
    // has no mark, so C4 E3 BA C3 must be read as GBK.
    const std::pair<QByteArray, const char *> cases[] = {
        {QByteArray("\xFF\xFE\x60\x4F\x7D\x59", 6), "UTF-16LE"},
        {QByteArray("\xFE\xFF\x4F\x60\x59\x7D", 6), "UTF-16BE"},
        {QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD"), "UTF-8"},
        {QByteArray("\xC4\xE3\xBA\xC3"), "GBK without a mark"},
    };
    TPanelText panel;
    for (const auto &[bytes, what] : cases) {
        panel.loadContent(bytes);
        EXPECT_EQ(panel.text(), QStringLiteral("你好")) << what;
    }
    // Empty content is valid input and has to clear the panel, which still holds the text of the
    // last case.
    panel.loadContent(QByteArray());
    EXPECT_TRUE(panel.text().isEmpty());
}

TEST(NodeTreeModelSizes, FolderTotalsFollowTheTree)
{
    test::QuietSettings quiet;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.lkbx"));
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        ArchiveNode *inner = b.folder(b.root(), QStringLiteral("inner"));
        b.item(inner, QStringLiteral("a.txt"), ItemKind::Text, {QByteArray(20, 'a')});
        b.item(b.root(), QStringLiteral("b.txt"), ItemKind::Text, {QByteArray(1, 'b')});
        b.save();
    }
    NodeTreeModel model;
    ASSERT_TRUE(model.load(MakeArchiveRef(path, QStringLiteral("pw"))).ok());
    ArchiveNode *root = model.tree().root();
    ArchiveNode *inner = root->child(0);
    // Totals add up the encrypted sizes, not the plain ones: 20 bytes take 32 and 1 byte takes 16,
    // so the root has 32 + 16 = 48. The root's total includes what lies in the folders below it.
    EXPECT_EQ(model.folderEncryptSize(root), 48);
    EXPECT_EQ(model.folderEncryptSize(inner), 32);

    // Starts from a folder record and turns it into an item by setting its kind in ImageIndex. The
    // two sizes differ so that the sums below tell which one is counted: 112 is, 100 is not.
    TFileInfo record = NewFolderRecord();
    record.ImageIndex = int32_t(ItemKind::Other);
    record.FileSize = 100;
    record.FileEncryptSize = 112;
    model.addNode(inner, QStringLiteral("c"), record);
    // The totals were already asked for above, so this checks that adding a node renews them for
    // the parent and for the folders further up: 32 + 112 = 144 for inner, 48 + 112 = 160 for the
    // root.
    EXPECT_EQ(model.folderEncryptSize(inner), 144) << "a total kept from before the change is stale";
    EXPECT_EQ(model.folderEncryptSize(root), 160);
}

// Gives each test a shown main window with both viewers attached, but no archive yet. A test that
// needs one first builds and saves it at path and then calls open(), which answers the password
// dialog. Node pointers taken from the tree are good only until the archive is closed or loaded
// again.
class Browser : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("b.lkbx"));
        window.setViewers(&image, &player);
        window.show();
    }

    void open() { test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw")); }

    // Joins the four status panels with bars, so one comparison covers them all and an empty panel
    // shows as nothing between two bars.
    QString status() const
    {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << window.statusPanel(i)->text();
        return texts.join(u'|');
    }

    // Asks the model for the display text of each column rather than looking at the view, so a row
    // can be checked whether or not it is painted.
    QString row(int index) const
    {
        QStringList texts;
        for (int column = 0; column < ItemListModel::ColumnCount; ++column)
            texts << window.browser()->listModel()->data(window.browser()->listModel()->index(index, column)).toString();
        return texts.join(u'|');
    }

    // Selects the whole row and drops any earlier selection. It goes through the selection model,
    // so no mouse event is involved and the current index stays as it was.
    void selectListRow(int index)
    {
        window.browser()->listView()->selectionModel()->select(window.browser()->listModel()->index(index, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    test::QuietSettings quiet;
    QTemporaryDir dir;
    QString path;
    test::ScriptedDialogs dialogs;
    TFmMain window;
    // The window is given the addresses of both viewers in SetUp. As fixture members they live
    // through the whole test body.
    TFmImage image;
    TFmPlayer player;
};

TEST_F(Browser, RowsStatusTextsAndPanelsPerKind)
{
    const QByteArray photoBytes = test::PngBytes(test::SolidImage(30, 20, Qt::red));
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.folder(b.root(), QStringLiteral("empty"));
        // The values after the bytes are width, height and duration. With -1 in all three, the row
        // prints the dimensions as they are, "-1 * -1", and the duration as 00:00:00.
        b.item(b.root(), QStringLiteral("clip.mp4"), ItemKind::Video, {QByteArray(1040, 'v'), -1, -1, -1});
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, {photoBytes, 30, 20});
        // The duration is in microseconds: 65000000 is 65 seconds, shown as 00:01:05.
        b.item(b.root(), QStringLiteral("song.mp3"), ItemKind::Audio, {QByteArray(2048, 'a'), -1, -1, 65000000});
        b.item(b.root(), QStringLiteral("notes.txt"), ItemKind::Text, {QByteArray("\xEF\xBB\xBF你好, world")});
        b.item(b.root(), QStringLiteral("README"), ItemKind::Other, {QByteArray(1, 'x')});
        b.save();
    }
    open();
    // A freshly opened archive has its root folder selected, which is how the tests here get hold
    // of the root.
    ArchiveNode *root = window.browser()->selectedNode();
    const int64_t total = 1040 + ContentRegionSize(photoBytes.size()) + 2048 + 32 + 16;
    EXPECT_EQ(status(), QStringLiteral("文件夹，共有6个项目|") + SizeText(total) + QStringLiteral("||"));
    EXPECT_EQ(window.browser()->listModel()->rowCount(), 6);
    EXPECT_EQ(row(0), QStringLiteral("empty|文件夹|||"));
    // Sizes are rounded up to whole KB: 1040 bytes is just over 1024 and shows as 2 KB, the 2048
    // bytes of the song are exactly 2 KB, and the single byte of README still shows as 1 KB.
    EXPECT_EQ(row(1), QStringLiteral("clip.mp4|视频文件|2 KB|-1 * -1|00:00:00"));
    EXPECT_EQ(row(2), QStringLiteral("a.png|照片文件|") + SizeText(photoBytes.size()) + QStringLiteral("|30 * 20|"));
    EXPECT_EQ(row(3), QStringLiteral("song.mp3|音频文件|2 KB||00:01:05"));
    EXPECT_EQ(row(4), QStringLiteral("notes.txt|文本文件|1 KB||"));
    EXPECT_EQ(row(5), QStringLiteral("README|其它文件|1 KB||"));
    EXPECT_EQ(window.browser()->listModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("类型"));

    window.browser()->selectNode(root->child(0));
    EXPECT_EQ(status(), QStringLiteral("文件夹，共有0个项目|0 KB||"));
    // A folder without children keeps the list in the right area, empty, instead of switching to
    // some other panel.
    EXPECT_EQ(window.browser()->rightArea()->currentWidget(), static_cast<QWidget *>(window.browser()->listView()));

    window.browser()->selectNode(root->child(1));
    EXPECT_EQ(status(), QStringLiteral("视频文件|2 KB|-1 * -1|00:00:00"));
    EXPECT_EQ(window.browser()->rightArea()->currentWidget(), static_cast<QWidget *>(window.browser()->panelVideo()));
    EXPECT_EQ(window.browser()->listModel()->rowCount(), 0) << "an item hides the list";
    // Checked without waiting: the clip has no stored preview, so its icon must be there as soon
    // as the node is selected.
    EXPECT_FALSE(window.browser()->panelVideo()->ImageVideoIcon->pixmap().isNull()) << "the kind icon stands in";

    window.browser()->selectNode(root->child(2));
    // The status texts are complete before the photo is decoded, since this line comes ahead of
    // the wait. Only the picture itself arrives later.
    EXPECT_EQ(status(), QStringLiteral("照片文件|") + SizeText(photoBytes.size()) + QStringLiteral("|30 * 20|"));
    EXPECT_EQ(window.browser()->rightArea()->currentWidget(), static_cast<QWidget *>(window.browser()->panelImage()));
    test::WaitForPhotoPanel(*window.browser());
    EXPECT_EQ(window.browser()->panelImage()->image().size(), QSize(30, 20));
    // A quarter turn swaps the sides of the panel's picture, 30 by 20 becoming 20 by 30.
    window.browser()->panelImage()->SBtnRotateClockwise->click();
    EXPECT_EQ(window.browser()->panelImage()->image().size(), QSize(20, 30));

    window.browser()->selectNode(root->child(3));
    EXPECT_EQ(status(), QStringLiteral("音频文件|2 KB||00:01:05"));

    window.browser()->selectNode(root->child(4));
    EXPECT_EQ(status(), QStringLiteral("文本文件|1 KB||"));
    test::WaitForTextPanel(*window.browser());
    // The byte order mark at the start of the stored bytes picks the encoding and is not part of
    // the text shown.
    EXPECT_EQ(window.browser()->panelText()->text(), QStringLiteral("你好, world"));

    window.browser()->selectNode(root->child(5));
    EXPECT_EQ(status(), QStringLiteral("其它文件|1 KB||"));
    EXPECT_EQ(window.browser()->rightArea()->currentWidget(), window.browser()->panelOther());
    // Checked at the end, so that a message box put up at any step of the walk through the kinds
    // is caught.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Browser, ChecksumMismatchEmptiesThePanelWithTheWarning)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        // The same spec serves as a text and as a photo. Its bytes are no picture either, so the
        // photo would also fail to decode.
        ItemSpec bad{QByteArray("text")};
        bad.corruptCrc = true;
        b.item(b.root(), QStringLiteral("t.txt"), ItemKind::Text, bad);
        b.item(b.root(), QStringLiteral("p.jpg"), ItemKind::Photo, bad);
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    window.browser()->selectNode(root->child(0));
    test::WaitForTextPanel(*window.browser());
    EXPECT_TRUE(window.browser()->panelText()->text().isEmpty());
    window.browser()->selectNode(root->child(1));
    test::WaitForPhotoPanel(*window.browser());
    EXPECT_TRUE(window.browser()->panelImage()->image().isNull());
    // Exactly one message per item, in the order of selection. For the photo it is the checksum
    // that gets reported, not the failed decoding, so the user sees one cause and not two.
    EXPECT_EQ(dialogs.takeMessageTexts(), (QStringList{QStringLiteral("解密文本文件CRC32检验码错误。"),
                                                       QStringLiteral("解密照片文件CRC32检验码错误。")}));
}

TEST_F(Browser, PhotoThatDoesNotDecodeIsReportedAndCannotBeViewed)
{
    const QByteArray photoBytes = test::PngBytes(test::SolidImage(8, 8, Qt::red));
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("good.png"), ItemKind::Photo, {photoBytes, 8, 8});
        b.item(b.root(), QStringLiteral("bad.jpg"), ItemKind::Photo, {QByteArray("no picture in here")});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    TPanelImage *panel = window.browser()->panelImage();
    // Lists the names of the enabled controls, buttons first and then the menu's entries in menu
    // order. A disabled control adds an empty string, and simplified() removes the extra spaces
    // this leaves, so the result can be compared with a plain list of names.
    const auto viewControls = [panel] {
        QStringList enabled;
        for (const QToolButton *button : {panel->SBtnRotateCounterclockwise, panel->SBtnRotateClockwise, panel->SBtnCopyImage})
            enabled << (button->isEnabled() ? button->objectName() : QString());
        for (const QAction *entry : panel->PopupMenuImage->actions())
            enabled << (entry->isEnabled() ? entry->objectName() : QString());
        return enabled.join(u' ').simplified();
    };

    window.browser()->selectNode(root->child(0));
    // Looked at right after the selection, before any wait. Decrypting to a file needs no decoded
    // picture and therefore stays available.
    EXPECT_EQ(viewControls(), QStringLiteral("MnDecryptImage")) << "nothing to turn or copy while the photo is read";
    test::WaitForPhotoPanel(*window.browser());
    EXPECT_EQ(viewControls(), QStringLiteral("SBtnRotateCounterclockwise SBtnRotateClockwise SBtnCopyImage "
                                             "MnViewImage MnDecryptImage MnCopyImage"));
    EXPECT_TRUE(dialogs.messages.empty());
    QTest::mouseDClick(panel->ImagePhoto, Qt::LeftButton);
    EXPECT_TRUE(image.isVisible());
    // Hidden again so that the check at the end can tell whether the bad photo opened the viewer.
    image.hide();

    window.browser()->selectNode(root->child(1));
    test::WaitForPhotoPanel(*window.browser());
    // This count must hold before messages[0] is read, hence ASSERT. It also shows that the good
    // photo added no message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, MsgCaption::Hint);
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("照片文件无法显示，它的内容不是可以识别的图片格式。"));
    EXPECT_TRUE(panel->image().isNull());
    // The same state as during reading: turning, copying and viewing need a picture, while the
    // stored bytes can still be decrypted to a file.
    EXPECT_EQ(viewControls(), QStringLiteral("MnDecryptImage"));
    EXPECT_TRUE(panel->SBtnPrevious->isEnabled()) << "the way back to a good photo stays open";

    QTest::mouseDClick(panel->ImagePhoto, Qt::LeftButton);
    EXPECT_FALSE(image.isVisible()) << "nothing to view";
}

// The photo is read off the window's thread; a read overtaken by another selection never
// reaches the panel.
// Cameras make photos of 48 megapixels and more, which import keeps at their size: they
// need more room to decode than Qt allows a picture by default (128 MB).
TEST(PictureDecoding, APhotoImportKeepsAtItsSizeDecodesForTheViewers)
{
    // At four bytes a pixel, 8000 x 6000 takes 192000000 bytes, about 183 MB, well over the 128 MB
    // default. What counts is the decoded size, so the strongly compressed JPEG made below reaches
    // the limit just as well.
    QImage photo(8000, 6000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(photo.save(&buffer, "JPEG", 30));
    // A refused picture would be a null image with an empty size, and a reduced one would be
    // smaller, so the full size rules out both.
    EXPECT_EQ(DecodePicture(jpeg).size(), QSize(8000, 6000));
}

TEST_F(Browser, TheSlideshowShowsTheSelectedItemsFolderFromTheItem)
{
    const QByteArray png = test::PngBytes(test::SolidImage(8, 8, Qt::red));
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, {png, 8, 8});
        b.item(b.root(), QStringLiteral("t.txt"), ItemKind::Text, {QByteArray("words")});
        b.item(b.root(), QStringLiteral("b.png"), ItemKind::Photo, {png, 8, 8});
        b.item(b.root(), QStringLiteral("c.png"), ItemKind::Photo, {png, 8, 8});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    // The children are a.png, t.txt, b.png and c.png, numbered from 0. Selecting the text at 1
    // therefore has to start the show at b.png, which is child 2.
    const struct {
        ArchiveNode *selected;
        ArchiveNode *firstShown;
    } cases[] = {
        {root->child(2), root->child(2)},  // an item: its folder, from it
        {root, root->child(0)},            // a folder: from its first photo
        {root->child(1), root->child(2)},  // an item not in the show: from the one after it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected->name().toStdString());
        window.browser()->selectNode(c.selected);
        window.action(QStringLiteral("MnSlideshow"))->trigger();
        ASSERT_TRUE(image.slideshow().running());
        EXPECT_TRUE(image.isVisible());
        EXPECT_EQ(image.node(), c.firstShown);
        // Closing the viewer has to end the show as well, so that the next case starts from a
        // stopped one.
        image.close();
        EXPECT_FALSE(image.slideshow().running());
    }
}

TEST_F(Browser, OnlyTheSelectedPhotoReachesThePanel)
{
    const auto png = [](Qt::GlobalColor colour) { return test::PngBytes(test::SolidImage(8, 8, colour)); };
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("red.png"), ItemKind::Photo, {png(Qt::red), 8, 8});
        b.item(b.root(), QStringLiteral("blue.png"), ItemKind::Photo, {png(Qt::blue), 8, 8});
        b.item(b.root(), QStringLiteral("t.txt"), ItemKind::Text, {QByteArray("words")});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    TPanelImage *panel = window.browser()->panelImage();

    window.browser()->selectNode(root->child(0));
    // Follows the first selection with no event processing in between, so the red photo's read is
    // overtaken before its result can be shown.
    window.browser()->selectNode(root->child(1));
    test::WaitForPhotoPanel(*window.browser());
    // The middle of an 8 by 8 picture. PNG keeps colours exactly, so the comparison needs no
    // tolerance.
    EXPECT_EQ(panel->image().pixelColor(4, 4), QColor(Qt::blue));

    window.browser()->selectNode(root->child(0));
    window.browser()->selectNode(root->child(2));
    // Choosing an item of another kind must drop the photo's read at once, not only when its
    // result comes in.
    EXPECT_FALSE(window.browser()->photoDecode()->pending());
    QTest::qWait(200);  // time enough for the red one's read to end, were it still wanted
    EXPECT_EQ(window.browser()->rightArea()->currentWidget(), static_cast<QWidget *>(window.browser()->panelText()));
    // Neither the red photo nor the blue one shown earlier may remain in the panel.
    EXPECT_TRUE(panel->image().isNull());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The text is read and laid out off the window's thread; a read overtaken by another
// selection never reaches the panel.
TEST_F(Browser, OnlyTheSelectedTextReachesTheTextPanel)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        // Six characters repeated 100000 times make 600000. The size gives the read of this text
        // some length, so that the next selection can overtake it.
        b.item(b.root(), QStringLiteral("first.txt"), ItemKind::Text, {QByteArray("\xEF\xBB\xBF").append(QByteArray("first ").repeated(100000))});
        b.item(b.root(), QStringLiteral("second.txt"), ItemKind::Text, {QByteArray("{\\rtf1 {\\b second}}")});
        b.item(b.root(), QStringLiteral("README"), ItemKind::Other, {QByteArray(1, 'x')});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    TPanelText *panel = window.browser()->panelText();

    window.browser()->selectNode(root->child(0));
    window.browser()->selectNode(root->child(1));
    test::WaitForTextPanel(*window.browser());
    // The content is recognised as RTF and its control words are gone from the text, leaving only
    // the word itself.
    EXPECT_EQ(panel->text(), QStringLiteral("second"));
    // Reaches for the first run of characters in the first paragraph, as the bold setting belongs
    // to that run and not to the document.
    EXPECT_TRUE(panel->RichEdit1->document()->begin().begin().fragment().charFormat().fontWeight() == QFont::Bold)
        << "the RTF keeps its formatting";

    window.browser()->selectNode(root->child(0));
    window.browser()->selectNode(root->child(2));
    EXPECT_FALSE(window.browser()->textDecode()->pending());
    QTest::qWait(300);  // time enough for the first text's read to end, were it still wanted
    EXPECT_TRUE(panel->text().isEmpty());

    window.browser()->selectNode(root->child(0));
    // Sends the signal a menu gives just before it opens, so the entries are brought up to date
    // without a pop-up appearing.
    Q_EMIT panel->PopupMenuText->aboutToShow();
    EXPECT_FALSE(panel->MnDecryptTextToFile->isEnabled()) << "nothing to decrypt to a file while the text is read";
    test::WaitForTextPanel(*window.browser());
    // The 3 bytes of the mark are not counted: only the 600000 characters after it arrive in the
    // panel.
    EXPECT_EQ(panel->text().size(), 600000);
    // Sent again, as if the menu were opened a second time, because the entry was last brought up
    // to date while the text was still being read.
    Q_EMIT panel->PopupMenuText->aboutToShow();
    EXPECT_TRUE(panel->MnDecryptTextToFile->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The viewer opened from the photo panel takes the photo the panel read, unless the panel
// turned it.
TEST_F(Browser, TheViewerTakesThePanelsPhotoInsteadOfReadingItAgain)
{
    const QByteArray wide = test::PngBytes(test::SolidImage(12, 6, Qt::red));
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("wide.png"), ItemKind::Photo, {wide, 12, 6});
        b.save();
    }
    open();
    ArchiveNode *photo = window.browser()->selectedNode()->child(0);
    window.browser()->selectNode(photo);
    test::WaitForPhotoPanel(*window.browser());

    window.browser()->ViewSelectedPhoto();
    // Checked straight after the call, with no wait: the panel's finished picture is handed over,
    // so the viewer has it at once.
    EXPECT_FALSE(image.loading()) << "nothing left to read";
    EXPECT_EQ(image.bitmap().size(), QSize(12, 6));
    // Equal pixel addresses mean that both images share one block of memory. constBits() is needed
    // for this, as bits() would make a shared QImage copy its data first.
    EXPECT_EQ(image.bitmap().constBits(), window.browser()->panelImage()->image().constBits()) << "one picture, shared";

    window.browser()->panelImage()->rotate(true);
    // The panel now holds a 6 by 12 picture, so the viewer has to read the stored photo again to
    // show it unturned.
    window.browser()->ViewSelectedPhoto();
    EXPECT_TRUE(image.loading()) << "a turned picture is not the photo";
    QElapsedTimer waited;
    waited.start();
    // The result comes in through the event loop, so events must be processed while waiting. The
    // limit of 10 seconds keeps a read that never ends from hanging the test.
    while (image.loading() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(image.bitmap().size(), QSize(12, 6));
    // The viewer's new read must not undo the turn in the panel: the two pictures are separate
    // from here on.
    EXPECT_EQ(window.browser()->panelImage()->image().size(), QSize(6, 12));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The same for the video panel's picture: the stored preview at its size, read off the
// window's thread; an item without one shows its kind icon at once.
TEST_F(Browser, OnlyTheSelectedItemsPreviewReachesTheVideoPanel)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        // The 100 bytes of content are no real video. The panel needs only the stored preview,
        // whose plain colour tells the two items apart.
        ItemSpec green{QByteArray(100, 'g'), 40, 30};
        green.preview = test::SolidImage(40, 30, Qt::green);
        ItemSpec blue{QByteArray(100, 'b'), 40, 30};
        blue.preview = test::SolidImage(40, 30, Qt::blue);
        b.item(b.root(), QStringLiteral("green.mp4"), ItemKind::Video, green);
        b.item(b.root(), QStringLiteral("blue.mp4"), ItemKind::Video, blue);
        b.item(b.root(), QStringLiteral("song.mp3"), ItemKind::Audio, {QByteArray(100, 'a')});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    TPictureBox *picture = window.browser()->panelVideo()->ImageVideoIcon;

    window.browser()->selectNode(root->child(0));
    window.browser()->selectNode(root->child(1));
    test::WaitForVideoPanel(*window.browser());
    const QImage shown = picture->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(shown.pixelColor(20, 15), QColor(Qt::blue));

    window.browser()->selectNode(root->child(0));
    window.browser()->selectNode(root->child(2));
    // The song has no preview, so nothing is left to read, and the green item's read has been
    // given up.
    EXPECT_FALSE(window.browser()->previewDecode()->pending());
    // Measured in device-independent pixels, so the icon is 64 by 64 on scaled screens too.
    const QSize icon = picture->pixmap().deviceIndependentSize().toSize();
    EXPECT_EQ(icon, QSize(64, 64)) << "the kind icon stands in";
    QTest::qWait(200);  // time enough for the green one's read to end, were it still wanted
    // The same check after the wait: a late green preview would have changed the size to 40 by 30.
    EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(64, 64));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Browser, DoubleClickRules)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        // Contents of a byte or two are enough here, as the checks look only at which node a
        // viewer was given and which window or panel is shown.
        b.item(b.root(), QStringLiteral("x.bin"), ItemKind::Other, {QByteArray("1")});
        b.item(b.root(), QStringLiteral("t.txt"), ItemKind::Text, {QByteArray("hi")});
        b.item(b.root(), QStringLiteral("v.avi"), ItemKind::Video, {QByteArray("2")});
        b.item(b.root(), QStringLiteral("p.gif"), ItemKind::Photo, {QByteArray("3")});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();

    // With no sorting applied, a row's number is also the child's index below the root, which is
    // why selectListRow(n) and root->child(n) go together in this test.
    selectListRow(0);
    window.browser()->ListView1DblClick();
    EXPECT_EQ(window.browser()->selectedNode(), root) << "an other item does nothing";

    selectListRow(2);
    window.browser()->ListView1DblClick();
    EXPECT_EQ(player.node(), root->child(2));
    EXPECT_TRUE(player.isVisible());

    selectListRow(3);
    window.browser()->ListView1DblClick();
    EXPECT_EQ(image.node(), root->child(3));
    EXPECT_TRUE(image.isVisible());

    // The text comes last because opening it moves the tree's selection from the root to the item.
    // That empties the list, and a later selectListRow() would find no rows.
    selectListRow(1);
    window.browser()->ListView1DblClick();
    EXPECT_EQ(window.browser()->selectedNode(), root->child(1));
    EXPECT_EQ(window.browser()->rightArea()->currentWidget(), static_cast<QWidget *>(window.browser()->panelText()));

    // Closing the archive closes the viewers.
    window.MnCloseEncryptedArchivesClick();
    EXPECT_FALSE(player.isVisible());
    EXPECT_FALSE(image.isVisible());
}

TEST_F(Browser, ViewersNeverReachANodeOfAClosedArchive)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("v.avi"), ItemKind::Video, {QByteArray("2")});
        b.item(b.root(), QStringLiteral("p.gif"), ItemKind::Photo, {QByteArray("3")});
        b.save();
    }
    open();
    selectListRow(0);
    window.browser()->ListView1DblClick();
    selectListRow(1);
    window.browser()->ListView1DblClick();
    ASSERT_NE(player.node(), nullptr);
    ASSERT_NE(image.node(), nullptr);
    // Taken while the archive is open and kept past its end, to be tried against the next tree
    // below.
    const NodeHandle kept = window.browser()->handleOf(window.browser()->selectedNode()->child(1));

    window.MnCloseEncryptedArchivesClick();
    // Both viewers held a node before the close. They must give none afterwards, since the nodes
    // themselves are freed with the tree.
    EXPECT_EQ(player.node(), nullptr);
    EXPECT_EQ(image.node(), nullptr);
    // With no node left, the title goes back to the general one instead of keeping the name of a
    // photo from the closed archive.
    EXPECT_EQ(image.windowTitle(), QStringLiteral("Arkelo - 照片查看器"));

    // The same archive loaded again may put its nodes where the old ones were: a handle of
    // the old tree still gives nothing.
    open();
    EXPECT_EQ(kept.get(), nullptr);
    // Passing a handle that has expired is allowed: the viewer stays without a node.
    image.SetImage(kept);
    EXPECT_EQ(image.node(), nullptr);

    // Declared outside the block so that it outlives the model it points into. Inside the block it
    // gives the root, after it nothing.
    NodeHandle orphan;
    {
        NodeTreeModel model;
        ASSERT_TRUE(model.load(MakeArchiveRef(path, QStringLiteral("pw"))).ok());
        orphan = NodeHandle(&model, model.tree().root());
        EXPECT_EQ(orphan.get(), model.tree().root());
    }
    EXPECT_EQ(orphan.get(), nullptr) << "the model itself is gone";
}

// Loading the archive again (after an aborted import, say) replaces every node: the list
// must let go of the old ones before they are freed, not read them afterwards.
TEST_F(Browser, ReloadingEmptiesTheListBeforeTheTreeIsReplaced)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("a.txt"), ItemKind::Text, {QByteArray("a")});
        b.save();
    }
    open();
    ASSERT_EQ(window.browser()->listModel()->nodes().size(), 1u);
    // No list can have this size. If the signal never came, the value would stay and the check for
    // 0 below would fail rather than pass by chance.
    size_t listedAtReset = SIZE_MAX;
    // The signal goes out while the old nodes still exist. A list that is empty at this moment
    // cannot hold pointers to nodes about to be freed.
    QObject::connect(window.browser()->treeModel(), &QAbstractItemModel::modelAboutToBeReset,
                     [&] { listedAtReset = window.browser()->listModel()->nodes().size(); });
    ASSERT_TRUE(window.browser()->loadArchive(MakeArchiveRef(path, QStringLiteral("pw"))).ok());
    EXPECT_EQ(listedAtReset, 0u);
    // After the reload the list is filled again, now from the new tree.
    EXPECT_EQ(window.browser()->listModel()->nodes().size(), 1u);
}

TEST_F(Browser, RootCannotBeCollapsed)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        // Folder b lies inside a, so that a has something to expand and collapse.
        b.folder(b.folder(b.root(), QStringLiteral("a")), QStringLiteral("b"));
        b.save();
    }
    open();
    QTreeView *tree = window.browser()->treeView();
    const QModelIndex root = window.browser()->treeModel()->index(0, 0);
    // The archive's root is itself a row of the model, at the top level, and a is the first row
    // below it.
    const QModelIndex a = window.browser()->treeModel()->index(0, 0, root);
    // Expanded first, so that collapsing it further down has an effect to check.
    tree->expand(a);
    tree->collapse(root);
    EXPECT_TRUE(tree->isExpanded(root));
    // The rule holds for the root alone: an ordinary folder does collapse.
    tree->collapse(a);
    EXPECT_FALSE(tree->isExpanded(a));
}

TEST_F(Browser, PhotoNavigationSkipsOtherSiblings)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("A.jpg"), ItemKind::Photo, {QByteArray("a")});
        b.item(b.root(), QStringLiteral("B.jpg"), ItemKind::Photo, {QByteArray("b")});
        b.folder(b.root(), QStringLiteral("between"));
        b.item(b.root(), QStringLiteral("C.jpg"), ItemKind::Photo, {QByteArray("c")});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    TPanelImage *panel = window.browser()->panelImage();
    // B.jpg is child 1, with A.jpg at 0, the folder at 2 and C.jpg at 3. A photo lies on either
    // side of it, so both buttons are on.
    window.browser()->selectNode(root->child(1));
    EXPECT_TRUE(panel->SBtnPrevious->isEnabled());
    EXPECT_TRUE(panel->SBtnNext->isEnabled());
    panel->SBtnNext->click();
    // Next goes from child 1 to child 3, past the folder. There is no wrapping round: at the last
    // photo the button is off.
    EXPECT_EQ(window.browser()->selectedNode(), root->child(3));
    EXPECT_FALSE(panel->SBtnNext->isEnabled());
    EXPECT_TRUE(panel->SBtnPrevious->isEnabled());
    panel->SBtnPrevious->click();
    // The two clicks go from 3 to 1 and from 1 to 0. Clicking a disabled button does nothing, so
    // the button's state has to be right after the first step for the second one to count.
    panel->SBtnPrevious->click();
    EXPECT_EQ(window.browser()->selectedNode(), root->child(0));
    EXPECT_FALSE(panel->SBtnPrevious->isEnabled());
    EXPECT_EQ(panel->SBtnCopyImage->toolTip(), QStringLiteral("复制到粘贴板"));
}

TEST_F(Browser, LargeFolderIsListedWithoutReadingAndThumbnailsOnlyForPaintedRows)
{
    constexpr int Photos = 1500;
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        ArchiveNode *folder = b.folder(b.root(), QStringLiteral("many"));
        ItemSpec photo{QByteArray("p"), 100, 50};
        // The thumbnail is stored with the item. The content is a single byte and not a picture,
        // so the blue seen later can only come from the thumbnail.
        photo.thumbnail = test::SolidImage(100, 50, Qt::blue);
        for (int i = 0; i < Photos; ++i)
            b.item(folder, QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0')), ItemKind::Photo, photo);
        b.save();
    }
    int reads = 0;
    // Installed before the archive is opened, so the count of 0 below covers opening and listing
    // as well as painting.
    SetPictureReadObserver([&reads] { ++reads; });
    open();
    // A fixed window size limits how many rows can be painted, which the upper limit of 200 reads
    // relies on.
    window.resize(800, 600);
    ArchiveNode *folder = window.browser()->selectedNode()->child(0);

    window.browser()->selectNode(folder);
    EXPECT_EQ(window.browser()->listModel()->rowCount(), Photos);
    EXPECT_EQ(status().section(u'|', 0, 0), QStringLiteral("文件夹，共有1500个项目"));
    // grab() renders the view at once, so the rows are really painted and any read this causes has
    // been counted.
    window.browser()->listView()->grab();
    EXPECT_EQ(reads, 0) << "the details view paints kind icons only";

    window.action(QStringLiteral("MnLargeIcom"))->trigger();
    window.browser()->listView()->grab();
    EXPECT_GT(reads, 0);
    // Far below the 1500 photos in the folder. Making every thumbnail would exceed it at once.
    EXPECT_LT(reads, 200) << "only painted rows make thumbnails";

    // A painted photo row shows its thumbnail: scaled to 64 wide, centred on white.
    const int firstReads = reads;
    // Asks again for the picture of a row that has just been painted, which must not cause another
    // read.
    const QPixmap picture = window.browser()->listModel()->data(window.browser()->listModel()->index(0, 0), Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(reads, firstReads) << "a made thumbnail is kept";
    const QImage shown = picture.toImage();
    // Positions in the image are in real pixels, so the coordinates below are multiplied by the
    // screen's ratio.
    const qreal ratio = picture.devicePixelRatio();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(64, 64));
    // Scaled to 64 wide, the 100 by 50 thumbnail is 32 high and fills the heights from 16 to 48 of
    // the square. Height 2 is therefore in the white margin and height 32 in the blue.
    EXPECT_EQ(shown.pixelColor(int(32 * ratio), int(2 * ratio)), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(int(32 * ratio), int(32 * ratio)), QColor(Qt::blue));

    // Switching the style resets the pictures, so they are made again.
    window.action(QStringLiteral("MnSmallIcon"))->trigger();
    // Here -1 says that no picture is kept for the photo. It must be checked before the next
    // grab(), as painting makes pictures again.
    EXPECT_EQ(folder->child(0)->info().LargeIndex, -1);
    window.browser()->listView()->grab();
    EXPECT_GT(reads, firstReads);
    // The observer refers to a local counter of this test, so it has to be removed before the test
    // returns.
    SetPictureReadObserver({});
}

TEST_F(Browser, AHeaderClickSortsForTheSessionAndKeepsTheSelection)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        ArchiveNode *inner = b.folder(b.root(), QStringLiteral("inner"));
        b.item(inner, QStringLiteral("y.txt"), ItemKind::Text, {QByteArray("1")});
        b.item(inner, QStringLiteral("x.txt"), ItemKind::Text, {QByteArray("1")});
        // The names and sizes are chosen so that sorting by characters, by number and by size each
        // give a different order: 10 comes before 9 as text, after it as a number, and it is the
        // larger file.
        b.item(b.root(), QStringLiteral("item 10.txt"), ItemKind::Text, {QByteArray(3000, 'a')});
        b.item(b.root(), QStringLiteral("item 9.txt"), ItemKind::Text, {QByteArray(1, 'a')});
        b.folder(b.root(), QStringLiteral("Zfolder"));
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    auto names = [&] {
        QStringList shown;
        for (int row = 0; row < window.browser()->listModel()->rowCount(); ++row)
            shown << window.browser()->listModel()->data(window.browser()->listModel()->index(row, 0)).toString();
        return shown.join(u',');
    };
    EXPECT_EQ(names(), QStringLiteral("inner,item 10.txt,item 9.txt,Zfolder")) << "the archive's order at first";
    selectListRow(1);  // item 10.txt

    QHeaderView *header = window.browser()->listView()->detailsView()->header();
    // Sends a real mouse click to the middle of the column's heading, so the header's own handling
    // is tested along with the sorting.
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    clickHeader(ItemListModel::ColumnName);
    // Folders come first, and letter case is ignored, or "Zfolder" would stand before "inner".
    // Digits compare as numbers, which puts 9 ahead of 10.
    EXPECT_EQ(names(), QStringLiteral("inner,Zfolder,item 9.txt,item 10.txt"));
    // The item was in row 1 and is now in row 3. The selection has to follow the item and not keep
    // the row number.
    const std::vector<int> selected = window.browser()->listView()->selectedRows();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(window.browser()->listModel()->nodeAt(selected.front())->name(), QStringLiteral("item 10.txt"))
        << "the selected item stays selected";

    // The first click on a new column sorts upwards and the second turns the order round.
    clickHeader(ItemListModel::ColumnSize);
    clickHeader(ItemListModel::ColumnSize);
    // The 3000 byte file now precedes the 1 byte file, while the folders stay above the files in
    // this direction too.
    EXPECT_EQ(names(), QStringLiteral("Zfolder,inner,item 10.txt,item 9.txt")) << "largest first";

    // Another folder and back: the order holds.
    window.browser()->selectNode(root->child(0));
    // Both files hold one byte, so the size cannot tell them apart.
    EXPECT_EQ(names(), QStringLiteral("y.txt,x.txt"));
    window.browser()->selectNode(root);
    EXPECT_EQ(names(), QStringLiteral("Zfolder,inner,item 10.txt,item 9.txt"));
}

TEST_F(Browser, TheStatusBarGivesTheSizeOfTheSelection)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("a.txt"), ItemKind::Text, {QByteArray(3000, 'a')});
        b.item(b.root(), QStringLiteral("b.txt"), ItemKind::Text, {QByteArray(5000, 'b')});
        b.save();
    }
    open();
    selectListRow(0);
    // With rows selected, the first two panels describe the selection instead of the folder.
    EXPECT_EQ(status(), QStringLiteral("选定 1 个项目|") + SizeText(3000) + QStringLiteral("||"));
    // Select without Clear adds the second row to the first, and the size becomes 3000 + 5000 =
    // 8000 bytes.
    window.browser()->listView()->selectionModel()->select(window.browser()->listModel()->index(1, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(status(), QStringLiteral("选定 2 个项目|") + SizeText(8000) + QStringLiteral("||"));
    window.browser()->listView()->clearSelection();
    // With nothing selected the size panel is empty and does not show 0 KB, as it does for an
    // empty folder.
    EXPECT_EQ(status(), QStringLiteral("选定 0 个项目|||"));
}

TEST_F(Browser, KeysOpenRenameAndShowThePopUpMenu)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, {test::PngBytes(test::SolidImage(30, 20, Qt::red)), 30, 20});
        b.item(b.root(), QStringLiteral("clip.mp4"), ItemKind::Video, {QByteArray(1040, 'v'), -1, -1, -1});
        b.item(b.root(), QStringLiteral("notes.txt"), ItemKind::Text, {QByteArray("x")});
        b.item(b.root(), QStringLiteral("README"), ItemKind::Other, {QByteArray("x")});
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    window.activateWindow();
    // Key events need an active window with the focus, and window systems may take a while to
    // grant it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The spies count the requests the browser sends, so a key's effect is seen apart from what
    // the viewer or the player does with it.
    QSignalSpy views(window.browser(), &TArchiveBrowser::viewRequested);
    QSignalSpy plays(window.browser(), &TArchiveBrowser::playRequested);
    QAbstractItemView *list = window.browser()->listView()->currentView();

    // Return in the list acts as a double click: the photo views, the video plays, the text is
    // selected in the tree; an item nothing opens leaves "打开" off and the key does nothing.
    struct Case {
        int row;
        int views, plays;
        const ArchiveNode *treeNode;
        bool openable;
    };
    const Case cases[] = {{0, 1, 0, root, true}, {1, 0, 1, root, true}, {3, 0, 0, root, false}, {2, 0, 0, root->child(2), true}};
    // The keys belong to the active window: the viewer or the player opened by a case goes.
    const auto backToMain = [&] {
        image.close();
        player.close();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    };
    for (const Case &c : cases) {
        backToMain();
        // Emptied for each case, so the counts are those of one key press and not a running sum.
        views.clear();
        plays.clear();
        // Opening the text selects its node in the tree and takes the list away, so each case goes
        // back to the root to have its rows again.
        window.browser()->selectNode(root);
        list->setFocus();
        selectListRow(c.row);
        EXPECT_EQ(window.action(QStringLiteral("MnOpen"))->isEnabled(), c.openable) << c.row;
        EXPECT_EQ(window.action(QStringLiteral("MnOpen1"))->isEnabled(), c.openable) << c.row;
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(views.size(), c.views) << c.row;
        EXPECT_EQ(plays.size(), c.plays) << c.row;
        EXPECT_EQ(window.browser()->selectedNode(), c.treeNode) << c.row;
    }
    backToMain();

    // In the tree, Return on the photo views it.
    views.clear();
    window.browser()->selectNode(root->child(0));
    window.browser()->treeView()->setFocus();
    // Key_Enter is the key on the number pad. The list was tried with Key_Return, so both keys get
    // used.
    QTest::keyClick(window.browser()->treeView(), Qt::Key_Enter);
    EXPECT_EQ(views.size(), 1);
    backToMain();

    // F2 renames the selected row; Shift+F10 and the menu key open the pop-up menu.
    window.browser()->selectNode(root);
    list->setFocus();
    // The row that cannot be opened, README, can still be renamed.
    selectListRow(3);
    // Forgets the dialogs shown earlier, such as the login, so that the list compared below holds
    // only what F2 opened.
    dialogs.dialogsShown.clear();
    // Queued before the key press, so that the answer is there when the dialog appears. Rejecting
    // it ends the rename.
    dialogs.dialogScripts.push_back([](QDialog &) { return int(QDialog::Rejected); });
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_EQ(dialogs.dialogsShown, QStringList{QStringLiteral("FmRename")});
    QMenu *popup = window.findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    for (const QKeyCombination key : {QKeyCombination(Qt::SHIFT, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        QTest::keyClick(list, key.key(), key.keyboardModifiers());
        EXPECT_TRUE(popup->isVisible());
        // Closed after each key, so that the second one has to open the menu by itself.
        popup->close();
    }
}

// Every entry of every menu has a key of its own in its menu (the "&" before a letter). A
// disabled entry without a name, such as the empty recent list's "（无）", is a placeholder,
// not a command.
TEST_F(Browser, EveryMenuEntryHasItsOwnAccelerator)
{
    QList<QMenu *> menus = window.findChildren<QMenu *>();
    // The player is a separate window and not a child of the main one, so its menus are collected
    // on their own.
    menus += player.findChildren<QMenu *>();
    // Without this, a search that finds no menus would let the loop below pass with nothing
    // checked.
    ASSERT_GE(menus.size(), 10);
    for (const QMenu *menu : menus) {
        // A new set for each menu: a letter may be used again in another menu, but not twice in
        // the same one.
        QSet<QChar> keys;
        for (const QAction *entry : menu->actions()) {
            if (entry->isSeparator() || (!entry->isEnabled() && entry->objectName().isEmpty()))
                continue;
            const QString text = entry->text();
            const qsizetype amp = text.indexOf(u'&');
            const QString where = menu->objectName() + u'/' + text;
            // The "&" must be there and must have a character after it. This has to hold before
            // the next line reads that character.
            ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << where.toStdString();
            // Accelerators ignore case, so "a" and "A" in one menu count as the same key.
            const QChar key = text.at(amp + 1).toUpper();
            EXPECT_FALSE(keys.contains(key)) << where.toStdString();
            keys.insert(key);
        }
    }
}

// Previous and next in the viewer move the browser's selection along: the list's row when the
// list shows the folder, else the tree's node.
TEST_F(Browser, TheSelectionFollowsTheViewersPreviousAndNext)
{
    {
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        const ItemSpec photo{test::PngBytes(test::SolidImage(30, 20, Qt::red)), 30, 20};
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, photo);
        b.item(b.root(), QStringLiteral("b.png"), ItemKind::Photo, photo);
        b.save();
    }
    open();
    ArchiveNode *root = window.browser()->selectedNode();
    ArchiveNode *first = root->child(0);
    ArchiveNode *second = root->child(1);

    // From the list: the folder stays selected in the tree, the row moves.
    selectListRow(0);
    // With the focus in the list and row 0 selected, OpenSelected() opens that row's photo and not
    // the root folder selected in the tree.
    window.browser()->listView()->currentView()->setFocus();
    window.browser()->OpenSelected();
    ASSERT_EQ(image.node(), first);
    image.SBtnNextClick();
    EXPECT_EQ(window.browser()->selectedNode(), root);
    // The viewer went from the first photo to the second, so the selected row moves from 0 to 1
    // while the tree stays on the folder.
    EXPECT_EQ(window.browser()->listView()->selectedRows(), std::vector<int>{1});

    // From the tree: the tree's node moves.
    window.browser()->selectNode(first);
    window.browser()->ViewSelectedPhoto();
    ASSERT_EQ(image.node(), first);
    image.SBtnNextClick();
    EXPECT_EQ(window.browser()->selectedNode(), second);
    image.SBtnPreviousClick();
    EXPECT_EQ(window.browser()->selectedNode(), first);
}

} // namespace
} // namespace arkelo

// Every window and dialog in both languages: in English no Chinese character is left in any
// text they show, and in Chinese every text is the source text itself, as the other window
// tests read them.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/app/AppEntry.h"
#include "gui/app/UnitAbout.h"
#include "gui/app/UnitWelcom.h"
#include "gui/archive/UnitCreateEncryptedArchive.h"
#include "gui/archive/UnitLogin.h"
#include "gui/archive/UnitNewFolder.h"
#include "gui/archive/UnitRename.h"
#include "gui/common/Dialogs.h"
#include "gui/export/UnitHintDlg.h"
#include "gui/export/UnitProgress.h"
#include "gui/import/UnitEncryptFile.h"
#include "gui/import/UnitEncryptOptions.h"
#include "gui/player/UnitPlayer.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/UnitImage.h"
#include "gui/viewers/UnitText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace arkelo {
namespace {

// Han characters, CJK punctuation and full-width forms.
bool HasChinese(const QString &text)
{
    // Static, so the pattern is compiled once for the many texts checked. The punctuation ranges
    // matter as well: an English label that kept a full-width colon (U+FF1A) is still caught.
    static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return chinese.match(text).hasMatch();
}

// Each text a window shows, keyed by where it is shown: captions, button, label and group
// texts, placeholders, tool tips, rich texts, menus with every entry (filled as they are
// when they open) and the column headers of every list.
using ShownTexts = std::map<QString, QString>;

// Blank texts get no entry, so a missing key means that the place shows nothing. The comparison of
// the two languages relies on this when it matches keys and counts.
void addText(ShownTexts &texts, const QString &where, const QString &text)
{
    if (!text.trimmed().isEmpty())
        texts[where] = text;
}

// Keys are built from positions and not from texts, so that they agree between languages: the
// third entry in the menu of the first action is "where/0/2". Separators take up a number too,
// though they add no text.
void collectActions(ShownTexts &texts, const QString &where, const QList<QAction *> &actions)
{
    for (qsizetype index = 0; index < actions.size(); ++index) {
        QAction *action = actions.at(index);
        const QString place = where + u'/' + QString::number(index);
        addText(texts, place + QStringLiteral(":text"), action->text());
        addText(texts, place + QStringLiteral(":toolTip"), action->toolTip());
        if (QMenu *menu = action->menu()) {
            // Sent by hand so that a menu that fills itself on opening has its entries without
            // being shown. It must come before menu->actions() is read on the next line.
            Q_EMIT menu->aboutToShow();
            collectActions(texts, place, menu->actions());
        }
    }
}

// Walks the window and all its descendants without showing it. The reference is not const because
// the walk sends aboutToShow to menus, which can change their entries.
ShownTexts collectTexts(QWidget &window)
{
    ShownTexts texts;
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    // findChildren returns descendants only, so the window is added for its own title, tool tip
    // and actions.
    widgets.prepend(&window);
    for (QWidget *widget : widgets) {
        // Qt's own helpers, such as the menu bar's overflow button, vary with the width of
        // the texts and repeat what they stand for.
        if (widget->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        // The index keeps widgets without an object name apart. Keys from two runs can be matched
        // only while a window creates the same widgets in the same order in both languages.
        const QString where = widget->objectName() + u'@' + QString::number(widgets.indexOf(widget));
        // A title set on an embedded widget is not displayed, so only top-level widgets count
        // here.
        if (widget->isWindow())
            addText(texts, where + QStringLiteral(":title"), widget->windowTitle());
        addText(texts, where + QStringLiteral(":toolTip"), widget->toolTip());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            addText(texts, where + QStringLiteral(":text"), button->text());
        if (auto *label = qobject_cast<QLabel *>(widget))
            addText(texts, where + QStringLiteral(":text"), label->text());
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            addText(texts, where + QStringLiteral(":title"), group->title());
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            addText(texts, where + QStringLiteral(":placeholder"), edit->placeholderText());
        // An editable field holds the user's text and not the program's, so only read-only ones
        // are taken.
        if (auto *rich = qobject_cast<QTextEdit *>(widget); rich && rich->isReadOnly())
            addText(texts, where + QStringLiteral(":text"), rich->toPlainText());
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            addText(texts, where + QStringLiteral(":title"), menu->title());
            // Without this skip its entries would be recorded twice. A menu that hangs from no
            // widget or other menu, such as a pop-up, goes on to the end of the loop, where its
            // actions are collected.
            if (!menu->menuAction()->associatedObjects().isEmpty())
                continue;  // reached through the entry that opens it
        }
        // Only the headers are read; the rows hold the user's data. A view can be without a model,
        // hence the second condition.
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model())
            for (int column = 0; column < view->model()->columnCount(); ++column)
                addText(texts, where + QStringLiteral(":column%1").arg(column),
                        view->model()->headerData(column, Qt::Horizontal).toString());
        collectActions(texts, where, widget->actions());
    }
    return texts;
}

// Builds every window and dialog of the program, with an archive open in the main window,
// and returns what each shows.
class AllWindows {
public:
    // The archive is saved before the main window opens it. Texts are taken when the windows are
    // built, so the language has to be configured before an object of this class is made.
    AllWindows()
    {
        path = dir.filePath(QStringLiteral("a.lkbx"));
        test::ArchiveBuilder builder(path, Password);
        builder.folder(builder.root(), QStringLiteral("f"));
        builder.save();
        main = std::make_unique<TFmMain>();
        test::OpenArchiveIn(*main, dialogs, path, Password);
    }

    // The archive's path, as the windows that name the archive show it.
    QString archivePath() const { return path; }

    // Builds each dialog, reads its texts and never runs it, so nothing waits for input. The
    // dialogs are locals and are gone before the main window, which is a member.
    std::map<QString, ShownTexts> shown()
    {
        std::map<QString, ShownTexts> windows;
        // Read before any dialog below exists: some are given the main window as parent, and
        // findChildren would then list their texts under "main" as well.
        windows[QStringLiteral("main")] = collectTexts(*main);
        ArchiveNode *root = main->browser()->treeModel()->tree().root();
        // The name is the key under which the two languages are compared, so it must be unique; a
        // repeated one would replace the earlier window's texts.
        const auto add = [&windows](const QString &name, QWidget &window) { windows[name] = collectTexts(window); };
        TFmImage image;
        add(QStringLiteral("image"), image);
        TFmPlayer player;
        add(QStringLiteral("player"), player);
        TFmText text;
        add(QStringLiteral("text"), text);
        TFmWelcom welcome(nullptr, nullptr);
        add(QStringLiteral("welcome"), welcome);
        TFmAbout about;
        add(QStringLiteral("about"), about);
        TFmLogin login(path);
        add(QStringLiteral("login"), login);
        TFmNewArchive create;
        add(QStringLiteral("create"), create);
        TFmNewFolder folder;
        add(QStringLiteral("folder"), folder);
        TFmRename rename;
        add(QStringLiteral("rename"), rename);
        TFmEncryptFile encrypt(*main->browser()->treeModel(), main->browser()->archive(), root, main.get());
        add(QStringLiteral("encrypt"), encrypt);
        TFmEncryptOptions options(main->browser()->treeModel()->tree(), root, main.get());
        add(QStringLiteral("options"), options);
        TFmHintDlg hint(main.get());
        hint.setPath(QStringLiteral("a.txt"));
        add(QStringLiteral("overwrite"), hint);
        // The job is an empty function, as only the dialog's texts are wanted.
        TFmProgress progress(main.get(), [](const DecryptJobCallbacks &) {}, 0);
        add(QStringLiteral("progress"), progress);
        // Five captions with two icons give ten boxes. Their keys use the enum numbers because the
        // caption texts differ by language. The message "m" is the same in both, which leaves the
        // caption and buttons to be compared.
        for (const MsgCaption caption : {MsgCaption::Hint, MsgCaption::Info, MsgCaption::HintInfo, MsgCaption::Help,
                                         MsgCaption::Explain}) {
            for (const MsgIcon icon : {MsgIcon::Information, MsgIcon::Question}) {
                const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, caption, icon, QStringLiteral("m"));
                add(QStringLiteral("message %1 %2").arg(int(caption)).arg(int(icon)), *box);
            }
        }
        return windows;
    }

private:
    const QString Password = QStringLiteral("pw");
    test::QuietSettings quiet;
    test::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QString path;
    // Declared last so that it is destroyed first, while the temporary directory, the scripted
    // dialogs and the settings guard still exist.
    std::unique_ptr<TFmMain> main;
};

// Chinese again when the test ends, as every other test expects it.
struct LanguageForTest {
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so the result is kept
    // in ok for the test to assert.
    explicit LanguageForTest(InterfaceLanguage language) { ok = ConfigureApplication(language); }
    // Runs on an early return too, so a failed ASSERT does not leave English on for the next test.
    ~LanguageForTest() { ConfigureApplication(InterfaceLanguage::Chinese); }
    bool ok = false;
};

TEST(Language, EnglishWindowsShowNoChineseAndEveryChineseTextIsTranslated)
{
    std::map<QString, ShownTexts> chinese;
    {
        // The inner block ends this language before the other is set. The collected texts are
        // plain strings, so they outlast the windows they came from.
        LanguageForTest language(InterfaceLanguage::Chinese);
        ASSERT_TRUE(language.ok);
        chinese = AllWindows().shown();
    }
    std::map<QString, ShownTexts> english;
    {
        LanguageForTest language(InterfaceLanguage::English);
        ASSERT_TRUE(language.ok) << "the English translation is not among the resources";
        english = AllWindows().shown();
    }
    // Stops the test if the sets of windows differ in size.
    ASSERT_EQ(english.size(), chinese.size());
    for (const auto &[window, texts] : english) {
        // operator[] would add an empty map for a window name that the Chinese run lacks; the size
        // check at the end of the loop then fails for it.
        const ShownTexts &source = chinese[window];
        for (const auto &[where, text] : texts)
            EXPECT_FALSE(HasChinese(text)) << window.toStdString() << " " << where.toStdString() << ": "
                                           << text.toStdString();
        // The same places hold a text in both languages, and a Chinese one changed.
        for (const auto &[where, text] : source) {
            const auto twin = texts.find(where);
            // An ASSERT and not an EXPECT, because twin is dereferenced below.
            ASSERT_NE(twin, texts.end()) << window.toStdString() << " " << where.toStdString();
            // Texts without Chinese, such as encoding names, may be the same in both languages.
            if (HasChinese(text)) {
                EXPECT_NE(twin->second, text) << window.toStdString() << " " << where.toStdString();
            }
        }
        // Every Chinese key was found above, so equal sizes prove that the English window has no
        // extra text either.
        EXPECT_EQ(texts.size(), source.size()) << window.toStdString();
    }
}

TEST(Language, ChineseWindowsShowTheSourceTexts)
{
    // The texts the sources hold are Chinese, so a Chinese window shows Chinese wherever it
    // shows words; only the program's name, the version and fixed names stand without any.
    LanguageForTest language(InterfaceLanguage::Chinese);
    ASSERT_TRUE(language.ok);
    // Two letters or more, so that the single letter of a shortcut such as "(&U)" does not count
    // as a word.
    const QRegularExpression words(QStringLiteral("[A-Za-z]{2,}"));
    // Anchored at both ends, so a text is excused only when it matches as a whole: "1,024 KB"
    // passes, but a longer sentence containing it does not.
    const QRegularExpression neutral(QStringLiteral("^(Ok|UTF-8.*|UTF-16.*|GBK|\\d[\\d,.]* KB|[\\d:]+)$"));
    std::size_t count = 0;
    AllWindows windows;
    for (const auto &[window, texts] : windows.shown()) {
        for (const auto &[where, text] : texts) {
            ++count;
            // The archive's name and path are the user's words, and the program's name is in
            // every language.
            QString ours = text;
            // The order matters. Zero-width spaces go first, as one inside the path would keep it
            // from being found. The full path goes before the file name: taking "a.lkbx" out of
            // "/tmp/x/a.lkbx" first would leave "/tmp/x/", where "tmp" counts as a word.
            ours.remove(QChar(0x200B)).remove(windows.archivePath()).remove(QFileInfo(windows.archivePath()).fileName());
            ours.remove(QStringLiteral("Arkelo"));
            if (words.match(ours).hasMatch() && !neutral.match(ours.trimmed()).hasMatch()) {
                // Looks at the whole text and not the shortened copy. A text that was only the
                // program's name is empty by now and never gets here.
                EXPECT_TRUE(HasChinese(text)) << window.toStdString() << " " << where.toStdString() << ": "
                                              << text.toStdString();
            }
        }
    }
    // Keeps the test from passing because little or nothing was collected.
    EXPECT_GT(count, 200u);
    EXPECT_EQ(CaptionText(MsgCaption::Hint), QStringLiteral("提示"));
}

TEST(Language, QtsOwnTextsFollowTheLanguage)
{
    // English comes again after Chinese, so a Chinese translation of Qt's texts that stayed
    // installed would show in the third case.
    const struct {
        InterfaceLanguage language;
        const char16_t *ok;
        const char16_t *undo;
    } cases[] = {
        {InterfaceLanguage::English, u"OK", u"&Undo"},
        {InterfaceLanguage::Chinese, u"确定", u"撤消(&U)"},
        {InterfaceLanguage::English, u"OK", u"&Undo"},
    };
    for (const auto &c : cases) {
        LanguageForTest language(c.language);
        ASSERT_TRUE(language.ok);
        EXPECT_EQ(CurrentLanguage(), c.language);
        // Built inside the loop, after the switch, because the button gets its text when it is
        // created.
        QDialogButtonBox buttons(QDialogButtonBox::Ok);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QString::fromUtf16(c.ok));
        QLineEdit edit;
        // The caller owns this menu. Declared after edit, it is deleted before it.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        ASSERT_FALSE(menu->actions().isEmpty());
        // Only the start is compared, since Qt can append the shortcut to the text after a tab.
        EXPECT_TRUE(menu->actions().constFirst()->text().startsWith(QString::fromUtf16(c.undo)))
            << menu->actions().constFirst()->text().toStdString();
    }
}

// Fills a directory with a folder, a file with a suffix and one without, then compares the size,
// type and date cells of the dialog's detail list with fixed English texts.
TEST(Language, FileDialogsShowTheirColumnsInEnglish)
{
    LanguageForTest language(InterfaceLanguage::English);
    ASSERT_TRUE(language.ok);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("photos")));
    for (const char *name : {"a.pdf", "README"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Gives both files the 14 bytes expected in the size column.
        file.write(QByteArray(14, 'x'));
    }
    QFileDialog dialog(nullptr, QStringLiteral("t"), dir.path());
    PrepareFileDialog(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QAbstractItemModel *model = details->model();
    // The file model reads the directory in the background, so the rows arrive after show(). Three
    // are expected: photos, a.pdf and README. The root index is asked for anew each time, as it
    // can change while loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(details->rootIndex()) == 3; }, 5000));

    // Made from the file's own time with a fixed US English locale, so the expected text does not
    // depend on the machine's settings.
    const QString date = QLocale(QLocale::English, QLocale::UnitedStates)
                             .toString(QFileInfo(dir.filePath(QStringLiteral("README"))).lastModified(), QLocale::ShortFormat);
    // An empty date means that it is not compared, while an empty size is: the folder must show
    // none.
    const struct {
        const char *name;
        QStringList cells;  // size, type, date
    } cases[] = {
        {"photos", {QString(), QStringLiteral("Folder"), QString()}},
        {"a.pdf", {QStringLiteral("14 bytes"), QStringLiteral("PDF file"), QString()}},
        {"README", {QStringLiteral("14 bytes"), QStringLiteral("File"), date}},
    };
    for (const auto &c : cases) {
        QStringList cells;
        for (int r = 0; r < model->rowCount(details->rootIndex()); ++r) {
            // Rows are found by the name in column 0, so their order does not matter.
            if (model->index(r, 0, details->rootIndex()).data().toString() != QLatin1String(c.name))
                continue;
            for (int column = 1; column < 4; ++column)
                cells << model->index(r, column, details->rootIndex()).data().toString();
        }
        // Three cells mean exactly one matching row; none would give 0 and two would give 6. It
        // also guards the indexing below.
        ASSERT_EQ(cells.size(), 3) << c.name;
        EXPECT_EQ(cells[0], c.cells[0]) << c.name;
        EXPECT_EQ(cells[1], c.cells[1]) << c.name;
        if (!c.cells[2].isEmpty()) {
            EXPECT_EQ(cells[2], c.cells[2]) << c.name;
        }
    }
    // Qt's own texts of the dialog too: its buttons, labels and column titles.
    for (const auto &[where, text] : collectTexts(dialog))
        EXPECT_FALSE(HasChinese(text)) << where.toStdString() << ": " << text.toStdString();
}

} // namespace
} // namespace arkelo

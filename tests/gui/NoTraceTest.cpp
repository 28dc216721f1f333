// A whole session leaves no trace: with HOME, the temporary folder and the runtime folder
// fresh, a session creates an archive, imports a photo, a text and a video, browses, views,
// plays, copies, decrypts one item, locks and exits; then no file under those folders may hold
// an item's name or a piece of its plaintext. The user's own files (the sources and the one
// decrypted output) live in a work folder of their own, which is not searched.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "JobDialogScripts.h"
#include "MediaFixtures.h"
#include "core/media/MediaPack.h"
#include "gui/browser/ItemListView.h"
#include "gui/browser/PreviewPanels.h"
#include "gui/common/Settings.h"
#include "gui/player/UnitPlayer.h"
#include "gui/player/VideoPanel.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/UnitImage.h"
#include "gui/viewers/UnitText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <vector>

namespace arkelo {
namespace {

using test::AcceptOptions;
using test::EncryptRun;
using test::RunProgress;
using test::ScriptedDialogs;

const QString Password = QStringLiteral("Tide-42");

// Bytes that must not be found, and what they are, for the failure message.
struct Needle {
    QString what;
    QByteArray bytes;
};

// Where a needle was found: in the name of an entry below the searched folder, or in its bytes.
struct Trace {
    QString path;
    QString what;
};

void addText(std::vector<Needle> &needles, const QString &what, const QString &text)
{
    needles.push_back({what + QStringLiteral(" (UTF-8)"), text.toUtf8()});
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    needles.push_back({what + QStringLiteral(" (UTF-16LE)"), QByteArray(utf16(text))});
}

// Every entry below `root`, hidden ones too, symbolic links not followed: each entry's name
// is searched, and each regular file's bytes. `searched` gets the files read.
std::vector<Trace> tracesBelow(const QString &root, const std::vector<Needle> &needles, QStringList *searched = nullptr)
{
    std::vector<Trace> traces;
    const auto search = [&](const QString &path, const QByteArray &bytes, const QString &where) {
        for (const Needle &needle : needles)
            if (bytes.contains(needle.bytes))
                traces.push_back({path, needle.what + where});
    };
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        search(path, QFile::encodeName(info.fileName()), QStringLiteral(" as its name"));
        if (info.isSymLink() || !info.isFile())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            traces.push_back({path, QStringLiteral("a file that cannot be searched: ") + file.errorString()});
            continue;
        }
        search(path, file.readAll(), QString());
        if (searched)
            *searched << path;
    }
    return traces;
}

std::string describe(const std::vector<Trace> &traces)
{
    QStringList lines;
    for (const Trace &trace : traces)
        lines << trace.what + QStringLiteral(" in ") + trace.path;
    return lines.join(u'\n').toStdString();
}

// 32 bytes from the middle.
QByteArray middlePiece(const QByteArray &bytes)
{
    return bytes.mid(bytes.size() / 2 - 16, 32);
}

// The search itself: names of files and folders, names and pieces in bytes, in hidden entries
// at any depth; and nothing where nothing is.
TEST(NoTraceSearch, FindsEachKindOfTraceAndNothingElse)
{
    const QString name = QStringLiteral("灯塔鲸鱼-Qx7Kp.png");
    const QByteArray piece("\x01\x00\xFFpiece\x7F\x80", 10);
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const struct {
        const char *what;
        QString entry;
        QByteArray content;
        QStringList found;  // "entry: needle"
    } cases[] = {
        {"a name as a file name", QStringLiteral(".cache/a/") + name, "x",
         {QStringLiteral(".cache/a/") + name + QStringLiteral(": name (UTF-8) as its name")}},
        {"a name as a folder name", QStringLiteral("b/") + name + QStringLiteral("/c"), "x",
         {QStringLiteral("b/") + name + QStringLiteral(": name (UTF-8) as its name")}},
        {"a name written in UTF-16", QStringLiteral(".state"), QByteArray(utf16(u"[" + name + u"]")),
         {QStringLiteral(".state: name (UTF-16LE)")}},
        {"a name written in UTF-8", QStringLiteral("a/b/c/.ini"), "last=" + name.toUtf8(),
         {QStringLiteral("a/b/c/.ini: name (UTF-8)")}},
        {"a piece of plaintext", QStringLiteral("d/cache.bin"), "head" + piece + "tail", {QStringLiteral("d/cache.bin: piece")}},
        {"a piece cut short", QStringLiteral("e.bin"), piece.left(9), {}},
        {"neither", QStringLiteral("Settings.ini"), "[General]\nDoNotDisplay=1\n", {}},
    };
    std::vector<Needle> needles{{QStringLiteral("piece"), piece}};
    addText(needles, QStringLiteral("name"), name);
    for (const auto &c : cases) {
        QTemporaryDir root;
        const QString path = root.filePath(c.entry);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
        file.write(c.content);
        file.close();
        QStringList found;
        QStringList searched;
        for (const Trace &trace : tracesBelow(root.path(), needles, &searched))
            found << QDir(root.path()).relativeFilePath(trace.path) + QStringLiteral(": ") + trace.what;
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(searched, QStringList{path}) << c.what;
    }
}

// TMPDIR and XDG_RUNTIME_DIR pointed at fresh folders for as long as it lives.
class FreshTemporaryFolders {
public:
    FreshTemporaryFolders()
        : m_oldTemporary(qgetenv("TMPDIR")), m_oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("TMPDIR", m_temporary.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    ~FreshTemporaryFolders()
    {
        restore("TMPDIR", m_oldTemporary);
        restore("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    bool valid() const { return m_temporary.isValid() && m_runtime.isValid(); }
    QString temporary() const { return m_temporary.path(); }
    QString runtime() const { return m_runtime.path(); }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_temporary;
    QTemporaryDir m_runtime;
    QByteArray m_oldTemporary;
    QByteArray m_oldRuntime;
};

// One of the user's files, and what of it must stay inside the archive.
struct SourceFile {
    QString name;
    QStringList nameParts;  // pieces of the name that would survive escaping or truncation
    QByteArray bytes;
    std::vector<Needle> plaintext;
};

// A picture of noise, so that any 32 bytes of its file or of its pixels are its own.
QImage noisePicture()
{
    QImage picture(48, 32, QImage::Format_RGB32);
    QRandomGenerator random(20240917);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, random.generate() | 0xFF000000u);
    return picture;
}

SourceFile photoSource()
{
    const QImage picture = noisePicture();
    const QByteArray bytes = test::PngBytes(picture);
    const QByteArray pixels(reinterpret_cast<const char *>(picture.constScanLine(picture.height() / 2)), 32);
    return {QStringLiteral("灯塔鲸鱼-Qx7Kp.png"),
            {QStringLiteral("灯塔鲸鱼"), QStringLiteral("Qx7Kp")},
            bytes,
            {{QStringLiteral("32 bytes of the photo's file"), middlePiece(bytes)},
             {QStringLiteral("32 bytes of the photo's pixels"), pixels}}};
}

SourceFile textSource()
{
    const QString marker = QStringLiteral("MARKER-h4Rt9qZ");
    const QString chinese = QStringLiteral("琥珀月光照在旧码头");
    const QString text = QStringLiteral("第一行只是寒暄。\n") + marker + u' ' + chinese + QStringLiteral("\n最后一行。\n");
    SourceFile source{QStringLiteral("潮汐笔记-Vt3Wz.txt"), {QStringLiteral("潮汐笔记"), QStringLiteral("Vt3Wz")}, text.toUtf8(), {}};
    addText(source.plaintext, QStringLiteral("the text's marker"), marker);
    addText(source.plaintext, QStringLiteral("the text's sentence"), chinese);
    return source;
}

// A second of picture and tone, made by ffmpeg.
std::optional<SourceFile> videoSource()
{
    const QString made = test::MakeMedia(
        QStringLiteral("trace-clip.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
    if (made.isEmpty())
        return std::nullopt;
    const QByteArray bytes = test::ReadFile(made);
    return SourceFile{QStringLiteral("雪山旅行-Jr9Lm.mp4"),
                      {QStringLiteral("雪山旅行"), QStringLiteral("Jr9Lm")},
                      bytes,
                      {{QStringLiteral("32 bytes of the video's file"), middlePiece(bytes)}}};
}

std::vector<Needle> needlesOf(const std::vector<SourceFile> &sources)
{
    std::vector<Needle> needles;
    for (const SourceFile &source : sources) {
        addText(needles, QStringLiteral("the name ") + source.name, source.name);
        for (const QString &part : source.nameParts)
            addText(needles, QStringLiteral("%1 of the name %2").arg(part, source.name), part);
        needles.insert(needles.end(), source.plaintext.begin(), source.plaintext.end());
    }
    return needles;
}

// The windows of the program, made and destroyed as the program makes and destroys them.
struct Program {
    Program() { window.setViewers(&image, &player); }

    TFmMain window;
    TFmImage image;
    TFmPlayer player;
    TFmText text;
};

class NoTrace : public ::testing::Test {
protected:
    ArchiveNode *item(const QString &name) const
    {
        const ArchiveNode *root = program->window.browser()->treeModel()->tree().root();
        for (int row = 0; row < root->childCount(); ++row)
            if (root->child(row)->name() == name)
                return root->child(row);
        ADD_FAILURE() << "no item " << name.toStdString();
        return nullptr;
    }

    void trigger(const char *action)
    {
        program->window.UpdateCommandStates();
        QAction *command = program->window.action(QString::fromLatin1(action));
        ASSERT_TRUE(command->isEnabled()) << action;
        command->trigger();
    }

    QString workFile(const QString &name) const { return work.filePath(name); }

    test::QuietSettings quiet;
    QTemporaryDir work;  // the user's own files: made before the temporary folder moves
    ScriptedDialogs dialogs;
    std::optional<Program> program;
};

TEST_F(NoTrace, AWholeSessionLeavesNoNameOrPlaintextOutsideTheChosenOutput)
{
    std::vector<SourceFile> sources{photoSource(), textSource()};
    const bool ffmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    QString packMissing;
    if (!LoadMediaPack(test::BuiltPackFolder(), &packMissing))
        std::cout << "[ NOTE     ] no video imported or played, the media pack does not load: " << packMissing.toStdString() << '\n';
    else if (!ffmpeg)
        std::cout << "[ NOTE     ] no video imported or played, there is no ffmpeg to make one\n";
    else if (std::optional<SourceFile> video = videoSource())
        sources.push_back(*video);
    const bool withVideo = sources.size() == 3;
    QStringList sourcePaths;
    for (const SourceFile &source : sources) {
        QFile file(workFile(source.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << source.name.toStdString();
        file.write(source.bytes);
        sourcePaths << file.fileName();
    }
    const SourceFile &photo = sources[0];
    const SourceFile &text = sources[1];

    FreshTemporaryFolders temporary;
    ASSERT_TRUE(temporary.valid());
    ASSERT_EQ(QFileInfo(QDir::tempPath()).canonicalFilePath(), QFileInfo(temporary.temporary()).canonicalFilePath());
    program.emplace();
    TFmMain &window = program->window;
    window.show();

    // Create: the new archive opens.
    const QString archive = workFile(QStringLiteral("vault.lkbx"));
    dialogs.fileAnswers.push_back(archive);
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("LEditPassword"))->setText(Password);
        dialog.findChild<QLineEdit *>(QStringLiteral("LEditConfirmPassword"))->setText(Password);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return dialog.result();
    });
    trigger("MnCreateEncryptedArchives");
    ASSERT_TRUE(window.browser()->archiveOpen());

    // Import through the list and options dialogs.
    EncryptRun run;
    dialogs.fileListAnswers.push_back(sourcePaths);
    dialogs.dialogScripts.push_back([&run](QDialog &dialog) {
        static_cast<TFmEncryptFile &>(dialog).setMediaPackFolder(test::BuiltPackFolder());
        return run.script()(dialog);
    });
    dialogs.dialogScripts.push_back(AcceptOptions());
    window.UpdateCommandStates();
    window.findChild<QMenu *>(QStringLiteral("MnEncryptFile"))->actions().at(0)->trigger();
    ASSERT_EQ(run.status, QStringList(sources.size(), QStringLiteral("成功")));
    dialogs.messages.clear();

    // Browse: the list in every view style, thumbnails painted, then each item's panel.
    TArchiveBrowser &browser = *window.browser();
    browser.selectNode(browser.treeModel()->tree().root());
    for (int style : {StyleLargeIcon, StyleSmallIcon, StyleList, StyleDetails}) {
        window.MnViewStyleClick(style);
        (void)window.grab();
    }
    browser.selectNode(item(text.name));
    test::WaitForTextPanel(browser);
    EXPECT_TRUE(browser.panelText()->text().contains(QStringLiteral("MARKER-h4Rt9qZ")));
    browser.selectNode(item(photo.name));
    test::WaitForPhotoPanel(browser);

    // View the photo and copy it.
    browser.ViewSelectedPhoto();
    ASSERT_TRUE(test::WaitUntil([&] { return !program->image.loading(); }, 10000));
    ASSERT_TRUE(program->image.isVisible());
    (void)program->image.grab();
    program->image.SBtnCopyToClipboardClick();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(48, 32));

    // Play the video from its panel.
    if (withVideo) {
        browser.selectNode(item(sources[2].name));
        test::WaitForVideoPanel(browser);
        browser.panelVideo()->SBtnVideoPlay1->click();
        ASSERT_TRUE(test::WaitUntil([&] { return !program->player.PanelPlay->frame().isNull(); }));
    }

    // Decrypt the text into the work folder under the name offered.
    browser.selectNode(item(text.name));
    browser.treeView()->setFocus();
    const QString output = workFile(QStringLiteral("out/") + text.name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(output).absolutePath()));
    dialogs.fileAnswers.push_back(output);
    dialogs.dialogScripts.push_back(RunProgress());
    trigger("MnDecryptFile");
    ASSERT_EQ(dialogs.fileRequests.back().fileName, text.name);
    EXPECT_EQ(test::ReadFile(output), text.bytes);

    // Lock, leave the password dialog unanswered, and exit.
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FmLogin"));
        return int(QDialog::Rejected);
    });
    trigger("MnLock");
    QTRY_VERIFY(dialogs.dialogScripts.empty());
    EXPECT_FALSE(browser.archiveOpen());
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    EXPECT_FALSE(program->player.isVisible()) << "the lock stops playback and hides the player";
    EXPECT_FALSE(program->image.isVisible()) << "the lock hides the photo viewer";
    trigger("MnExit");
    program.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    const std::vector<Needle> needles = needlesOf(sources);
    QStringList searched;
    std::vector<Trace> traces;
    for (const QString &root : {qEnvironmentVariable("HOME"), temporary.temporary(), temporary.runtime()}) {
        const std::vector<Trace> found = tracesBelow(root, needles, &searched);
        traces.insert(traces.end(), found.begin(), found.end());
    }
    EXPECT_TRUE(traces.empty()) << describe(traces);
    EXPECT_TRUE(searched.contains(SettingsFilePath())) << "the session's settings were not among the files searched";
}

} // namespace
} // namespace arkelo

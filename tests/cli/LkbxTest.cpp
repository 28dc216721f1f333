// lkbx driven as a process: the commands' main paths, their refusals and exit statuses.

#include "LkbxRunner.h"

#include "core/archive/ArchiveTree.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/crypto/UnitCrc32.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace arkelo::test {
namespace {

// The same text reaches lkbx through LKBX_PASSWORD and the engine through MakeArchiveRef, so an
// archive written by one can be opened by the other. It has to stay within the limit of 16
// characters that the password tests below expect.
const QString Password = QStringLiteral("secret");

// Gives a test its own temporary directory, which is also lkbx's working directory, so a relative
// name on the command line and path() in the test mean the same file. The helpers reach an archive
// in two ways: as a process through lkbx(), and directly through the engine, to read the tree or
// to store names the commands refuse. gtest builds a new fixture for each test, so no archive
// carries over from one to the next.
class LkbxTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Builds a new copy on each call, so a test can remove the password or add a terminal without
    // changing later runs. The base is the environment of the test run; password, locale and
    // configuration directory are replaced, so that the values of whoever runs the tests do not
    // decide the outcome.
    LkbxOptions options() const
    {
        LkbxOptions options;
        options.workingDirectory = m_dir.path();
        options.environment.insert(QStringLiteral("LKBX_PASSWORD"), Password);
        options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        // No setting of the user's chooses lkbx's language here.
        options.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        return options;
    }

    // The same, in Chinese: chosen by the desktop's locale.
    LkbxResult lkbxInChinese(const QStringList &arguments) const
    {
        LkbxOptions chinese = options();
        // The locale is the one difference from options(). XDG_CONFIG_HOME still points into the
        // test's directory, where a settings file with a Language entry would take precedence over
        // this locale.
        chinese.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
        return RunLkbx(arguments, chinese);
    }

    LkbxResult lkbx(const QStringList &arguments) const { return RunLkbx(arguments, options()); }

    // A failed ASSERT returns from this helper, not from the test that called it: the failure is
    // recorded, and the test goes on without its archive. Later failures of the same test may then
    // be mere consequences of the first.
    void create(const QString &archive = QStringLiteral("a.lkbx")) const
    {
        const LkbxResult result = lkbx({QStringLiteral("create"), archive});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }

    // WriteOnly truncates an existing file, so tests also use this to put a saved archive back
    // whole before the next round of damage. The void return type is what allows gtest's ASSERT
    // macros here.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened reads as an empty array, the same result as for an empty file.
    // Compare with known bytes, or ask QFile::exists, where the difference matters.
    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Overwrites bytes of a file in place (for damaging archives).
    void patchFile(const QString &name, qint64 offset, const QByteArray &bytes) const
    {
        QFile file(path(name));
        // ReadWrite keeps the bytes that are there, while WriteOnly alone would truncate the file.
        // The size stays the same as long as the patch ends inside the file, as it does for the
        // header and record fields the tests change.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The archive's tree as the engine loads it, one "path kind" string per node below the root.
    QStringList treeOf(const QString &archive) const
    {
        ArchiveTree tree;
        const NodeTableLoad load = LoadNodeTable(tree, MakeArchiveRef(path(archive), Password));
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. After a
        // failed load the failure is recorded and whatever the tree then holds is still listed.
        EXPECT_TRUE(load.ok()) << load.error.message.toStdString();
        QStringList nodes;
        for (const ArchiveNode *node : tree.preOrder()) {
            QStringList names;
            // Climbs from the node towards the root and puts each name in front, stopping before
            // the root so that the root's own name is no part of a path. The root itself gives no
            // names and becomes " 0"; the item one.txt in docs/sub becomes "docs/sub/one.txt 5".
            for (const ArchiveNode *n = node; n && n != tree.root(); n = n->parent())
                names.prepend(n->name());
            // The number is the node's kind. The expected lists in the tests use 0 for the root, 1
            // for a folder, 5 for a text file and 6 for a file of another type.
            nodes << names.join(u'/') + u' ' + QString::number(node->imageIndex());
        }
        return nodes;
    }

    // Gives the eight bytes lowest first, the order of the archive's 64-bit position and count
    // fields. For 1000, which is 0x3E8, the result is E8 03 followed by six zero bytes; patchFile
    // then lays them over a field.
    static QByteArray littleEndian64(qint64 value)
    {
        QByteArray bytes(8, '\0');
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    }

    // An archive with folders (one empty), items at two depths and a second item of the same name.
    void createSample() const
    {
        // The steps below fix which record a node gets: parents come before their children, and a
        // new node goes after its siblings. Several tests patch records of this sample by number,
        // so a step added, removed or moved here shifts their offsets. VerifyListsEveryProblem has
        // the full list of records.
        create();
        const QString a = QStringLiteral("a.lkbx");
        for (const char *folder : {"docs", "docs/empty", "docs/sub"})
            ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QLatin1String(folder)}).exitCode, 0);
        writeFile(QStringLiteral("one.txt"), "one\n");
        writeFile(QStringLiteral("two.bin"), QByteArray(40000, 'x'));
        ASSERT_EQ(lkbx({QStringLiteral("add"), a, QStringLiteral("one.txt"), QStringLiteral("two.bin"), QStringLiteral("--to"), QStringLiteral("docs")}).exitCode, 0);
        ASSERT_EQ(lkbx({QStringLiteral("add"), a, QStringLiteral("one.txt"), QStringLiteral("--to"), QStringLiteral("docs/sub")}).exitCode, 0);
        ASSERT_EQ(lkbx({QStringLiteral("add"), a, QStringLiteral("one.txt")}).exitCode, 0);
    }

    // Renames nodes through the engine, as a hostile archive could name them.
    void renameNodes(const QString &archive, const std::function<QString(const ArchiveNode *)> &newName) const
    {
        // Works on the tree in memory and saves it back to the same file. Going through the engine
        // passes by the name checks of the rename command, so names with slashes, dots or control
        // characters can be stored for the readers to meet.
        ArchiveTree tree;
        ASSERT_TRUE(LoadNodeTable(tree, MakeArchiveRef(path(archive), Password)).ok());
        for (ArchiveNode *node : tree.preOrder()) {
            const QString name = newName(node);
            if (name == node->name())
                continue;
            node->setName(name);
            // setName changes the node, EncodeNodeName the record behind info(), so both calls get
            // the same name and stay in step. The result converts to true on an error, hence
            // ASSERT_FALSE. The keys come from the password the archive was made with, or the name
            // could not be read back.
            ASSERT_FALSE(EncodeNodeName(name, node->info(), *KeysOfPassword(Password)));
        }
        ASSERT_FALSE(SaveNodeTable(tree, path(archive)));
    }

    QStringList filesBelow(const QString &directory) const
    {
        // Lists files and folders alike, with paths relative to the directory. Hidden entries are
        // included, so a leftover whose name begins with a dot would show up in a comparison. The
        // list is sorted because QDirIterator promises no order, and a directory that does not
        // exist gives an empty list.
        QStringList found;
        QDirIterator it(path(directory), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(path(directory)).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    QTemporaryDir m_dir;
};

::testing::AssertionResult Failed(const LkbxResult &result, int status, const char *message)
{
    // The message is looked for anywhere in stderr, so the words around it may change freely. An
    // empty message leaves just the exit status to check, which is how status 0 can go through
    // this helper too. On failure the whole of stderr ends up in gtest's report.
    if (result.exitCode == status && result.err.contains(message))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit " << result.exitCode << " (expected " << status << "), stderr: "
                                         << result.err.toStdString() << " (expected to contain \"" << message << "\")";
}

TEST_F(LkbxTest, UsageErrorsExitWithOne)
{
    // Rows run in English and in Chinese, with the same exit status 1 in both. No archive is
    // created in this test, so a row that names a.lkbx and still gets a usage message shows that
    // the arguments are judged before the file is looked for.
    const struct {
        QStringList arguments;
        const char *message;
        const char *chinese;
    } cases[] = {
        {{}, "missing command", "缺少命令"},
        {{QStringLiteral("frobnicate")}, "unknown command", "未知命令“frobnicate”"},
        {{QStringLiteral("ls")}, "usage: lkbx ls", "用法：lkbx ls"},
        {{QStringLiteral("rename"), QStringLiteral("a.lkbx"), QStringLiteral("x")}, "usage: lkbx rename", "用法：lkbx rename"},
        {{QStringLiteral("rm"), QStringLiteral("a.lkbx")}, "usage: lkbx rm", "用法：lkbx rm"},
        {{QStringLiteral("ls"), QStringLiteral("a.lkbx"), QStringLiteral("--bogus")}, "Unknown option", "未知选项“bogus”"},
        {{QStringLiteral("ls"), QStringLiteral("missing.lkbx")}, "no such file", "missing.lkbx：没有这个文件"},
        {{QStringLiteral("create"), QStringLiteral("b.lkbx"), QStringLiteral("--password"), QStringLiteral("pw")},
         "never taken from an argument", "密码从不取自命令行参数"},
        {{QStringLiteral("ls"), QStringLiteral("a.lkbx"), QStringLiteral("-q"), QStringLiteral("-v")}, "-q and -v exclude each other", "-q 和 -v 不能同时使用"},
        {{QStringLiteral("mkdir"), QStringLiteral("a.lkbx")}, "usage: lkbx mkdir", "用法：lkbx mkdir"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(Failed(lkbx(c.arguments), 1, c.message)) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(Failed(lkbxInChinese(c.arguments), 1, c.chinese)) << c.arguments.join(u' ').toStdString();
    }
    // One row hands create a password as an argument. Besides giving the message, the refused
    // command must not have left an archive behind, in either language.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.lkbx"))));
}

TEST_F(LkbxTest, EveryCommandHasHelp)
{
    for (const char *command : {"create", "info", "ls", "mkdir", "rename", "rm", "add", "cat", "extract", "verify"}) {
        const LkbxResult result = lkbx({QLatin1String(command), QStringLiteral("--help")});
        EXPECT_EQ(result.exitCode, 0) << command;
        // The command's name is appended to the expected start, so help that was printed for
        // another command fails here.
        EXPECT_TRUE(result.out.startsWith(QByteArray("Usage: lkbx ").append(command))) << result.out.toStdString();
        EXPECT_TRUE(result.out.contains("  -q, --quiet ") && result.out.contains("  -v, --verbose ")) << command;
        // Splitting at the newlines leaves each line without its end, so the limit of 79 bytes is
        // what fits a terminal 80 columns wide. The Chinese help is not measured this way, because
        // there a byte is not a column.
        for (const QByteArray &line : result.out.split('\n'))
            EXPECT_LE(line.size(), 79) << command << ": " << line.toStdString();
        const LkbxResult chinese = lkbxInChinese({QLatin1String(command), QStringLiteral("--help")});
        EXPECT_EQ(chinese.exitCode, 0) << command;
        EXPECT_TRUE(chinese.out.startsWith(QByteArray("用法：lkbx ").append(command))) << chinese.out.toStdString();
        EXPECT_TRUE(chinese.out.contains("显示本帮助")) << chinese.out.toStdString();
    }
    const LkbxResult general = lkbx({QStringLiteral("--help")});
    EXPECT_EQ(general.exitCode, 0);
    EXPECT_TRUE(general.out.contains("Exit status"));
    const LkbxResult version = lkbx({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // ARKELO_VERSION is a string literal from the build, joined with its neighbours by the
    // compiler. The program has to print the version this test was built with, and nothing around
    // it.
    EXPECT_EQ(version.out, QByteArray("lkbx " ARKELO_VERSION "\n"));
    const LkbxResult chinese = lkbxInChinese({QStringLiteral("--help")});
    EXPECT_EQ(chinese.exitCode, 0);
    EXPECT_TRUE(chinese.out.contains("退出状态")) << chinese.out.toStdString();
    EXPECT_TRUE(chinese.out.contains("把项目和文件夹解密到目录")) << chinese.out.toStdString();
}

// The manual page's text as a reader sees it, its lines joined: the macros' words kept,
// the escapes the page uses turned into their characters.
QString ManualText(const QString &fileName)
{
    QFile file(fileName);
    // A page that cannot be opened gives an empty string. The caller asserts against that, so a
    // wrong path fails once and not as a long list of missing sentences.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Group 1 takes the macro's name and group 2 the rest of the line: ".B lkbx" gives B and lkbx.
    // A line that does not match is plain text and is kept as it stands.
    static const QRegularExpression macro(QStringLiteral("^\\.([A-Za-z]+)\\s*(.*)$"));
    // A quoted argument keeps its inner spaces and lands in group 1, a bare word in group 2. The
    // line part "a b" c therefore gives two arguments, a b and c.
    static const QRegularExpression word(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    QStringList text;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // A roff comment has no letters after its dot, so the macro pattern would not match it and
        // the line would be kept as text. It has to be dropped before that test.
        if (line.startsWith(QLatin1String(".\\\"")))
            continue;
        const QRegularExpressionMatch m = macro.match(line);
        if (!m.hasMatch()) {
            text << line;
            continue;
        }
        // The title line holds the page's name, section and the like, which are no part of the
        // sentences being compared.
        if (m.captured(1) == QLatin1String("TH"))
            continue;
        // .BR a b: the arguments in alternating fonts, written together.
        const bool alternating = m.captured(1).size() == 2 && m.captured(1) != QLatin1String("SH")
                                 && m.captured(1) != QLatin1String("SS") && m.captured(1) != QLatin1String("TP")
                                 && m.captured(1) != QLatin1String("PP") && m.captured(1) != QLatin1String("IP");
        QStringList arguments;
        for (auto it = word.globalMatch(m.captured(2)); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            arguments << (w.capturedLength(1) ? w.captured(1) : w.captured(2));
        }
        // Without a space for the macros that alternate fonts, so ".BR lkbx (1)" reads lkbx(1);
        // with one space for the others, so a heading of two words keeps them apart.
        text << arguments.join(alternating ? QString() : QStringLiteral(" "));
    }
    // Joining the lines with blanks, and reducing runs of blanks to one at the end, makes the
    // page's line breaks irrelevant: a sentence is found whole wherever it was wrapped. The caller
    // treats the help text the same way before it searches.
    QString joined = text.join(u' ');
    for (const auto &[escape, character] : {std::pair{"\\-", "-"}, {"\\e", "\\"}, {"\\(dq", "\""}, {"\\(aq", "'"},
                                            {"\\&", ""}, {"\\fB", ""}, {"\\fI", ""}, {"\\fR", ""}, {"\\fP", ""}})
        joined.replace(QLatin1String(escape), QLatin1String(character));
    return joined.simplified();
}

// Every command's help, its usage line, its description and each option's, is in the manual
// page in the same words, so that neither changes alone. The commands are those lkbx --help lists.
TEST_F(LkbxTest, TheManualPageSaysWhatEachCommandsHelpSays)
{
    const QString manual = ManualText(QStringLiteral(LKBX_MANUAL));
    ASSERT_FALSE(manual.isEmpty());
    const QString general = QString::fromUtf8(lkbx({QStringLiteral("--help")}).out);
    // Takes the text after the Commands heading up to the next blank line, where the first word of
    // a line is a command's name. A command that is added to lkbx --help is thus checked without a
    // change here.
    const QString commandList = general.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList commands;
    for (const QString &line : commandList.split(u'\n', Qt::SkipEmptyParts))
        commands << line.simplified().section(u' ', 0, 0);
    // Guards the parsing above. If the heading or the layout of the list changed, the list would
    // come out short or empty, and the loop below would pass without having compared much.
    ASSERT_GE(commands.size(), 10) << general.toStdString();
    for (const QString &command : commands) {
        const QString help = QString::fromUtf8(lkbx({command, QStringLiteral("--help")}).out);
        const QString usage = help.section(u'\n', 0, 0);
        ASSERT_TRUE(usage.startsWith(QLatin1String("Usage: lkbx "))) << help.toStdString();
        // mid(7) drops "Usage: ", which is seven characters long, so what must be found in the
        // manual begins with "lkbx".
        QStringList pieces{usage.mid(7)};
        // The description lies between the first blank line and the Options heading. It is cut at
        // blank lines, so each paragraph is looked up by itself and a failure names the paragraph
        // that differs.
        pieces << help.section(QStringLiteral("\n\n"), 1).section(QStringLiteral("\n\nOptions:\n"), 0, 0).split(QStringLiteral("\n\n"));
        // Option lines: "  -l, --long   Description", continued below the description's column.
        QString description;
        for (const QString &line : help.section(QStringLiteral("\nOptions:\n"), 1).split(u'\n')) {
            const QString trimmed = line.trimmed();
            if (line.startsWith(QLatin1String("  -"))) {
                // An option line closes the description gathered so far. At the first option that
                // is still an empty string, which the loop over the pieces skips.
                pieces << description;
                // The option's names and its description are separated by at least two blanks.
                // Everything after the first such pair is taken, and trimmed() removes what is
                // left of a wider gap.
                description = trimmed.section(QStringLiteral("  "), 1).trimmed();
            } else if (!trimmed.isEmpty()) {
                description += u' ' + trimmed;
            }
        }
        // No option line follows the last option to close its description, so it is added here;
        // without this line the last option would go unchecked.
        pieces << description;
        for (const QString &piece : pieces) {
            if (!piece.simplified().isEmpty())
                EXPECT_TRUE(manual.contains(piece.simplified())) << command.toStdString() << ": the manual page lacks \""
                                                                 << piece.simplified().toStdString() << '"';
        }
    }
}

TEST_F(LkbxTest, TheLanguageIsTheOptionsElseTheSettingsElseTheDesktops)
{
    // Lies below the directory that options() sets as XDG_CONFIG_HOME, which is why lkbx reads
    // this file and not the settings of the user who runs the tests.
    const QString settings = path(QStringLiteral("config/Arkelo/1.0/Settings.ini"));
    // The rows set the three sources against each other: --lang=en wins over Language=zh, and
    // Language=en wins over a Chinese locale. The value xx names no language lkbx knows, so that
    // row falls through to the locale. zh_TW counts as Chinese just as zh_CN does.
    const struct {
        const char *setting;  // nullptr: no settings file
        const char *locale;
        const char *option;   // nullptr: none
        bool chinese;
    } cases[] = {
        {nullptr, "C", nullptr, false},          {nullptr, "zh_TW.UTF-8", nullptr, true},
        {"Language=zh", "C", nullptr, true},     {"Language=en", "zh_CN.UTF-8", nullptr, false},
        {"Language=xx", "zh_CN.UTF-8", nullptr, true}, {"Language=zh", "C", "--lang=en", false},
        {nullptr, "zh_CN.UTF-8", "--lang=en", false},  {nullptr, "C", "--lang=zh", true},
    };
    for (const auto &c : cases) {
        // Removed before each row, so that a row without a setting does not inherit the file the
        // row before it wrote.
        QFile::remove(settings);
        if (c.setting) {
            QDir().mkpath(QFileInfo(settings).path());
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[General]\n") + c.setting + '\n');
        }
        LkbxOptions chosen = options();
        chosen.environment.insert(QStringLiteral("LC_ALL"), QLatin1String(c.locale));
        QStringList arguments{QStringLiteral("ls"), QStringLiteral("missing.lkbx")};
        if (c.option)
            arguments << QLatin1String(c.option);
        // Listing an archive that does not exist gives a short message whose wording shows the
        // language, and needs no archive for it. The two forms differ even in the colon, which is
        // full-width in Chinese.
        const char *expected = c.chinese ? "missing.lkbx：没有这个文件" : "missing.lkbx: no such file";
        EXPECT_TRUE(Failed(RunLkbx(arguments, chosen), 1, expected))
            << (c.setting ? c.setting : "-") << " " << c.locale << " " << (c.option ? c.option : "-");
    }
}

TEST_F(LkbxTest, CreateWritesAnEmptyArchiveAndRefusesToReplaceWithoutForce)
{
    create(QStringLiteral("photos.lkbx"));
    // A header of 272 bytes and 20,000 node records of 680 bytes make 13,600,272: the table takes
    // its full size from the start, though one record is in use. The patch offsets in the tests
    // below are computed from the same two numbers.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("photos.lkbx"))).size(), 13600272);
    EXPECT_EQ(treeOf(QStringLiteral("photos.lkbx")), QStringList{QStringLiteral(" 0")});

    const LkbxResult info = lkbx({QStringLiteral("info"), QStringLiteral("photos.lkbx")});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.out.contains("Root:            photos.lkbx"));
    EXPECT_TRUE(info.out.contains("Nodes:           1 of 20000"));
    // 13,600,272 bytes are about 13,281.5 KB, shown as 13,282, so a started KB counts as a whole
    // one.
    EXPECT_TRUE(info.out.contains("File size:       13,600,272 bytes (13,282 KB)")) << info.out.toStdString();

    // This folder is the marker for the steps that follow. Two nodes after the refused create show
    // that the archive was left as it was; one node after create with --force shows that it was
    // replaced.
    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), QStringLiteral("photos.lkbx"), QStringLiteral("x")}).exitCode, 0);
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("create"), QStringLiteral("photos.lkbx")}), 1, "already exists"));
    EXPECT_EQ(treeOf(QStringLiteral("photos.lkbx")).size(), 2);
    EXPECT_EQ(lkbx({QStringLiteral("create"), QStringLiteral("photos.lkbx"), QStringLiteral("--force")}).exitCode, 0);
    EXPECT_EQ(treeOf(QStringLiteral("photos.lkbx")).size(), 1);
}

TEST_F(LkbxTest, PasswordComesFromFileEnvironmentOrTerminalNeverFromArguments)
{
    LkbxOptions bare = options();
    // The variable is removed, and the terminal option stays empty, so lkbx has neither a password
    // in its environment nor a terminal to prompt on. The runs below must then end with an error
    // at once and not wait for input.
    bare.environment.remove(QStringLiteral("LKBX_PASSWORD"));
    // No source at all, and no terminal: refused, even with a would-be password among the arguments.
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("a.lkbx"), QStringLiteral("secret")}, bare), 1,
                       "usage: lkbx create"));
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("a.lkbx")}, bare), 1, "no password"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.lkbx"))));

    // The password is the first line without its CR LF. The archive made with this file opens
    // below with LKBX_PASSWORD set to plain file-pw, which would fail if the carriage return or
    // the second line had become part of the password.
    writeFile(QStringLiteral("pw.txt"), "file-pw\r\nsecond line\n");
    ASSERT_EQ(RunLkbx({QStringLiteral("create"), QStringLiteral("a.lkbx"), QStringLiteral("--password-file"),
                       QStringLiteral("pw.txt")}, bare).exitCode, 0);
    LkbxOptions environment = bare;
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("file-pw"));
    EXPECT_EQ(RunLkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}, environment).exitCode, 0);
    // The file wins over the environment.
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("wrong"));
    EXPECT_EQ(RunLkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx"), QStringLiteral("--password-file"),
                       QStringLiteral("pw.txt")}, environment).exitCode, 0);
    // The same wrong value, now without the file, gives exit 2. That shows the run before it
    // opened the archive with the password from the file and did not simply go without checking
    // one.
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}, environment), 2, "wrong password"));
    // Letter case counts.
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("FILE-PW"));
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}, environment), 2, "wrong password"));

    // One character over the limit of 16. A password that cannot be used for creating is refused
    // with exit 1, while one that merely does not fit an archive gives exit 2.
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("seventeen-chars-x"));
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("b.lkbx")}, environment), 1, "longer than 16"));
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QString());
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("b.lkbx")}, environment), 1, "cannot be empty"));
}

// A password is valid UTF-8 of 1 to 16 characters, whatever its source; anything else is
// refused with the reason, never read with stand-ins or cut, and the prompt says the limit.
TEST_F(LkbxTest, PasswordsThatAreNotUtf8OrTooLongAreRefusedNeverBent)
{
    LkbxOptions bare = options();
    bare.environment.remove(QStringLiteral("LKBX_PASSWORD"));
    // The literal is split because c and d are hex digits and would otherwise be read as part of
    // the escape before them. C3 BE is one character, so this password has five characters in six
    // bytes, and creating the archive shows that valid text beyond ASCII is accepted.
    writeFile(QStringLiteral("good.txt"), "ab\xc3\xbe" "cd\n");
    ASSERT_EQ(RunLkbx({QStringLiteral("create"), QStringLiteral("a.lkbx"), QStringLiteral("--password-file"), QStringLiteral("good.txt")}, bare).exitCode, 0);

    const struct {
        const char *what;
        QByteArray bytes;
        bool typed;  // on the terminal, else in a password file
        const char *message;
    } cases[] = {
        {"a stray byte in a file", "ab\xff" "cd\n", false, "password file is not valid UTF-8"},
        {"another stray byte in a file", "ab\xfe" "cd", false, "password file is not valid UTF-8"},
        {"an overlong form in a file", "ab\xc0\xaf", false, "password file is not valid UTF-8"},
        {"a stray byte typed", "ab\xfe" "cd\n", true, "terminal is not valid UTF-8"},
        {"17 characters in a file", "seventeen-chars-x\n", false, "longer than 16 characters; nothing is cut"},
        {"17 characters typed", "seventeen-chars-x\n", true, "longer than 16 characters; nothing is cut"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LkbxOptions run = bare;
        QStringList arguments = {QStringLiteral("ls"), QStringLiteral("a.lkbx")};
        // Made anew for each row, so nothing typed or left unread in one row can reach the next.
        PseudoTerminal terminal;
        QByteArray seen;
        // A typed password travels through the pseudo-terminal while lkbx runs, the others through
        // --password-file. Neither way competes with the environment, since run is a copy of bare,
        // which has no password.
        if (c.typed) {
            run.terminal = terminal.secondaryName();
            run.whileRunning = [&](qint64) { AnswerPrompts(terminal, {"Password (1 to 16 characters): "}, {c.bytes}, seen); };
        } else {
            writeFile(QStringLiteral("pw.txt"), c.bytes);
            arguments << QStringLiteral("--password-file") << QStringLiteral("pw.txt");
        }
        // The archive exists and has another password, so exit 1 with this message, and not exit 2
        // for a wrong password, shows that the form of the password is judged before it is tried.
        EXPECT_TRUE(Failed(RunLkbx(arguments, run), 1, c.message));
        if (c.typed) {
            // AnswerPrompts leaves this mark where it found the full prompt, limit included. Had
            // the prompt read differently, the answer would have been sent after the timeout and
            // no mark would be in the text.
            EXPECT_TRUE(seen.contains("<answered>")) << "the prompt tells the limit: " << seen.toStdString();
        }
    }
}

TEST_F(LkbxTest, TerminalPromptAsksTwiceForANewArchiveWithoutEcho)
{
    // The round with differing answers comes first, while no t.lkbx exists, so the check that none
    // was made means something. The matching round then creates the archive that the last check of
    // this test opens.
    for (const bool same : {false, true}) {
        PseudoTerminal terminal;
        LkbxOptions prompted = options();
        prompted.environment.remove(QStringLiteral("LKBX_PASSWORD"));
        prompted.terminal = terminal.secondaryName();
        QByteArray seen;
        prompted.whileRunning = [&](qint64) {
            AnswerPrompts(terminal, {"Password (1 to 16 characters): ", "Confirm password: "}, {"typed-pw\n", same ? "typed-pw\n" : "other\n"}, seen);
        };
        const LkbxResult result = RunLkbx({QStringLiteral("create"), QStringLiteral("t.lkbx")}, prompted);
        // AnswerPrompts stops reading once the last answer is written. What the terminal showed
        // after that, an echo of the answer included, has to be collected before the search for
        // the password.
        seen += terminal.readAvailable();
        EXPECT_FALSE(seen.contains("typed-pw")) << seen.toStdString();
        if (same) {
            EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        } else {
            EXPECT_TRUE(Failed(result, 1, "confirmation differ"));
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("t.lkbx"))));
        }
    }
    LkbxOptions environment = options();
    // Opening the archive with the same text from the environment shows that the typed password
    // was taken as typed and without the line end.
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("typed-pw"));
    EXPECT_EQ(RunLkbx({QStringLiteral("info"), QStringLiteral("t.lkbx")}, environment).exitCode, 0);
}

TEST_F(LkbxTest, AGeneratedPasswordIsShownOnTheTerminalOnlyAndOpensTheArchive)
{
    LkbxOptions bare = options();
    bare.environment.remove(QStringLiteral("LKBX_PASSWORD"));
    const QStringList arguments{QStringLiteral("create"), QStringLiteral("g.lkbx"), QStringLiteral("--generate-password")};
    // Without a terminal there is nowhere to show the password. The refusal has to come before the
    // archive is written, or an archive would remain whose password nobody has seen.
    EXPECT_TRUE(Failed(RunLkbx(arguments, bare), 1, "needs a terminal"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("g.lkbx"))));

    PseudoTerminal terminal;
    LkbxOptions onTerminal = bare;
    onTerminal.terminal = terminal.secondaryName();
    const LkbxResult result = RunLkbx(arguments, onTerminal);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // outputToTerminal is left false, so stdout and stderr still go to pipes. What is read here
    // was written to the terminal device itself, and result.out and result.err can be searched for
    // the password separately.
    const QByteArray seen = terminal.readAvailable();
    const QByteArray lead = "write it down): ";
    const qsizetype at = seen.indexOf(lead);
    ASSERT_GE(at, 0) << seen.toStdString();
    // Cuts out the 16 characters after the lead text. The character behind them must trim to
    // nothing, as a line end does, so a longer password would be noticed and not silently cut by
    // the test.
    const QByteArray password = seen.mid(at + lead.size(), 16);
    EXPECT_EQ(seen.mid(at + lead.size() + 16, 1).trimmed(), QByteArray()) << "16 characters, then the line's end";
    EXPECT_FALSE(result.out.contains(password));
    EXPECT_FALSE(result.err.contains(password));

    LkbxOptions opening = bare;
    opening.environment.insert(QStringLiteral("LKBX_PASSWORD"), QString::fromLatin1(password));
    EXPECT_EQ(RunLkbx({QStringLiteral("info"), QStringLiteral("g.lkbx")}, opening).exitCode, 0);
}

TEST_F(LkbxTest, MkdirAndRenameFollowTheNameRules)
{
    create();
    const QString a = QStringLiteral("a.lkbx");
    // The order matters: without -p, mkdir needs the parent folder to exist, so docs comes before
    // the two folders inside it.
    for (const char *folder : {"Photos", "docs", "docs/2016.05", "docs/sub"})
        ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QLatin1String(folder)}).exitCode, 0) << folder;

    // "photos" collides with "Photos", as names are compared without regard to letter case. 265
    // characters are one over the limit. The folder "2016.05" counts as having the extension 05,
    // which "2017" would drop.
    const struct {
        QStringList arguments;
        const char *message;
        const char *chinese;
    } refusals[] = {
        {{QStringLiteral("mkdir"), a, QStringLiteral("photos")}, "already exists in /; enter a new folder name", "/ 中已有名字“photos”；请输入新的文件夹名"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("docs/a:b")}, "cannot contain any of the following characters:\n\\ / : * ? \" < > |",
         "名字不能包含下列任何字符：\n\\ / : * ? \" < > |"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("nowhere/x")}, "no \"nowhere\" in /", "/ 中没有“nowhere”"},
        {{QStringLiteral("mkdir"), a, QString(265, u'n')}, "longer than 264", "超过 264 个字符"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/2016.05"), QStringLiteral("2017")}, "cannot change the extension", "重命名不能改变扩展名；请输入新的文件夹名"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/sub"), QStringLiteral("2016.05")}, "already exists in /docs", "/docs 中已有名字"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs"), QStringLiteral("x?")}, "cannot contain", "名字不能包含"},
        {{QStringLiteral("rename"), a, QStringLiteral("/"), QStringLiteral("root")}, "root cannot be renamed", "档案的根不能重命名"},
    };
    // Taken after the folders are made and compared after the whole loop, so a refused command
    // that still wrote to the archive shows up as a changed byte.
    const QByteArray before = readFile(a);
    for (const auto &r : refusals) {
        EXPECT_TRUE(Failed(lkbx(r.arguments), 1, r.message)) << r.arguments.join(u' ').toStdString();
        // The language option stands after the command's own arguments here, while
        // AddRefusesWhatItCannotTakeBeforeTouchingTheArchive puts it in front of the command; lkbx
        // has to accept both places.
        EXPECT_TRUE(Failed(lkbx(r.arguments + QStringList{QStringLiteral("--lang"), QStringLiteral("zh")}), 1, r.chinese))
            << r.arguments.join(u' ').toStdString();
    }
    EXPECT_EQ(readFile(a), before);

    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("Photos2")}).exitCode, 0);
    // "may.05" keeps the extension 05, so this rename is allowed where "2017" was refused above.
    ASSERT_EQ(lkbx({QStringLiteral("rename"), a, QStringLiteral("docs/2016.05"), QStringLiteral("may.05")}).exitCode, 0);
    // Only the letter case of A-Z differs: nothing is written.
    const QByteArray renamed = readFile(a);
    EXPECT_EQ(lkbx({QStringLiteral("rename"), a, QStringLiteral("docs"), QStringLiteral("DOCS")}).exitCode, 0);
    EXPECT_EQ(readFile(a), renamed);
    // The list is in tree order. The renamed folder keeps its place before docs/sub, and Photos2,
    // made last, follows the whole of docs. docs is still in small letters, since the rename to
    // DOCS changed nothing.
    EXPECT_EQ(treeOf(a), (QStringList{QStringLiteral(" 0"), QStringLiteral("Photos 1"), QStringLiteral("docs 1"),
                                      QStringLiteral("docs/may.05 1"), QStringLiteral("docs/sub 1"),
                                      QStringLiteral("Photos2 1")}));
}

TEST_F(LkbxTest, RmDeletesItemsAndFoldersWithRAllOrNothing)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    // The whole archive is kept in memory, both to show that the refusals changed nothing and to
    // start each deletion below from the same bytes without building the sample again.
    const QByteArray sample = readFile(a);
    const QStringList everything = treeOf(a);
    // The sample starts without unused space, so the figures expected after the deletions come
    // from those deletions alone.
    EXPECT_TRUE(lkbx({QStringLiteral("info"), a}).out.contains("Unused size:     0 bytes"));

    const struct {
        QStringList arguments;
        const char *message;
    } refusals[] = {
        {{QStringLiteral("rm"), a, QStringLiteral("docs")}, "/docs is a folder; use -r to delete it"},
        // Nothing is deleted when one path is refused, whichever comes first.
        {{QStringLiteral("rm"), a, QStringLiteral("one.txt"), QStringLiteral("docs/sub")}, "/docs/sub is a folder"},
        {{QStringLiteral("rm"), a, QStringLiteral("-r"), QStringLiteral("one.txt"), QStringLiteral("docs/nope")}, "no \"nope\" in /docs"},
        {{QStringLiteral("rm"), a, QStringLiteral("-r"), QStringLiteral("docs"), QStringLiteral("/")}, "root cannot be deleted"},
        {{QStringLiteral("rm"), a, QStringLiteral("one.txt/x")}, "is a file"},
    };
    for (const auto &r : refusals)
        EXPECT_TRUE(Failed(lkbx(r.arguments), 1, r.message)) << r.arguments.join(u' ').toStdString();
    EXPECT_EQ(readFile(a), sample);

    // Contents of 4 and 40,000 bytes take 16 and 40,000 bytes encrypted.
    const struct {
        QStringList arguments;
        QStringList gone;
        // The first row frees the 16 bytes of one item. The second frees 16 + 40,000, with
        // docs/sub/one.txt counted once although it is named itself and also lies in the named
        // folder docs/sub. The third frees 16 + 16 + 40,000. Folders have no content and add
        // nothing.
        const char *unused;
    } deletions[] = {
        {{QStringLiteral("rm"), a, QStringLiteral("one.txt")}, {QStringLiteral("one.txt 5")}, "16 bytes"},
        {{QStringLiteral("rm"), a, QStringLiteral("docs/sub/one.txt"), QStringLiteral("-r"), QStringLiteral("docs/sub"),
          QStringLiteral("docs/two.bin")},
         {QStringLiteral("docs/sub 1"), QStringLiteral("docs/sub/one.txt 5"), QStringLiteral("docs/two.bin 6")},
         "40,016 bytes"},
        {{QStringLiteral("rm"), a, QStringLiteral("--recursive"), QStringLiteral("docs")},
         {QStringLiteral("docs 1"), QStringLiteral("docs/empty 1"), QStringLiteral("docs/sub 1"), QStringLiteral("docs/sub/one.txt 5"),
          QStringLiteral("docs/one.txt 5"), QStringLiteral("docs/two.bin 6")},
         "40,032 bytes"},
    };
    for (const auto &d : deletions) {
        SCOPED_TRACE(d.arguments.join(u' ').toStdString());
        // Puts the sample back first, so the rows do not build on one another and their order does
        // not matter.
        writeFile(a, sample);
        const LkbxResult removed = lkbx(d.arguments);
        EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
        // The expected tree is the full list minus the nodes the row names, in unchanged order.
        // removeOne returns false for an entry that is not in the list, so a misspelt name in the
        // row fails by itself.
        QStringList left = everything;
        for (const QString &gone : d.gone)
            EXPECT_TRUE(left.removeOne(gone)) << gone.toStdString();
        EXPECT_EQ(treeOf(a), left);
        // Deleting does not shorten the file. The freed content stays part of it and is what info
        // reports as unused.
        EXPECT_EQ(readFile(a).size(), sample.size());
        const LkbxResult info = lkbx({QStringLiteral("info"), a});
        EXPECT_TRUE(info.out.contains(QByteArray("Unused size:     ").append(d.unused))) << info.out.toStdString();
        EXPECT_EQ(lkbx({QStringLiteral("verify"), a}).exitCode, 0);
    }
}

TEST_F(LkbxTest, DamagedArchivesExitWithTwoAndNameTheDamage)
{
    create();
    const QByteArray good = readFile(QStringLiteral("a.lkbx"));
    const struct {
        // Counted from the start of the file: 16 and 24 are header fields, and 272 + 92 lies in
        // the first record, the root's, right behind the header. The values are 30,000 nodes for a
        // table of 20,000, a table position of 1000 where the table begins at 272, and the bytes
        // 64 02, a length of 612.
        qint64 offset;
        QByteArray bytes;
        const char *message;
    } damages[] = {
        {16, littleEndian64(30000), "NodeCount"},
        {24, littleEndian64(1000), "NodeTablePosition"},
        {272 + 92, QByteArray("\x64\x02", 2), "TextLen"},
    };
    for (const auto &d : damages) {
        // The undamaged bytes go back first, so each row carries exactly one damage and the
        // message can be traced to it.
        writeFile(QStringLiteral("a.lkbx"), good);
        patchFile(QStringLiteral("a.lkbx"), d.offset, d.bytes);
        EXPECT_TRUE(Failed(lkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}), 2, d.message)) << d.message;
    }
    // 100 bytes end inside the 272-byte header, so there is no complete header whose fields could
    // be named.
    writeFile(QStringLiteral("a.lkbx"), good.left(100));
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("info"), QStringLiteral("a.lkbx")}), 2, "not an archive"));
}

TEST_F(LkbxTest, AddedFilesComeBackByteForByte)
{
    create();
    const QString a = QStringLiteral("a.lkbx");
    QByteArray large(1048561, '\0'); // one byte past a content chunk
    // The i / 251 part shifts the 256-byte cycle that i * 7 alone would give, so blocks that were
    // swapped or repeated on the way would not go unnoticed. Byte 251, for example, is 251 * 7 + 1
    // = 1758, cut to its low eight bits, 0xDE.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 251);
    writeFile(QStringLiteral("notes.txt"), "hello\n");
    writeFile(QStringLiteral("large.bin"), large);
    writeFile(QStringLiteral("empty"), {});
    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("docs")}).exitCode, 0);

    // notes.txt is named twice in one call. The second copy becomes "notes (1).txt", so a name
    // must be checked against the files added earlier in the same batch as well, and the number
    // goes before the extension.
    const LkbxResult added = lkbx({QStringLiteral("add"), a, QStringLiteral("notes.txt"), QStringLiteral("large.bin"),
                                   QStringLiteral("empty"), QStringLiteral("notes.txt"), QStringLiteral("--to"),
                                   QStringLiteral("docs")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, "docs/notes.txt\ndocs/large.bin\ndocs/empty\ndocs/notes (1).txt\n");
    // At the top level the name is still free, since names have to differ within one folder and
    // not across the archive.
    EXPECT_EQ(lkbx({QStringLiteral("add"), a, QStringLiteral("notes.txt")}).out, "notes.txt\n");

    EXPECT_EQ(lkbx({QStringLiteral("cat"), a, QStringLiteral("docs/large.bin")}).out, large);
    EXPECT_EQ(lkbx({QStringLiteral("cat"), a, QStringLiteral("docs/notes (1).txt")}).out, "hello\n");
    // The path starts with a slash here and without one above; both mean the same item. An empty
    // item gives no output, so the exit status is what tells it from a failure.
    const LkbxResult empty = lkbx({QStringLiteral("cat"), a, QStringLiteral("/docs/empty")});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_TRUE(empty.out.isEmpty());
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("cat"), a, QStringLiteral("docs")}), 1, "is a folder"));
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("cat"), a, QStringLiteral("docs/none")}), 1, "no \"none\" in /docs"));

    const LkbxResult table = lkbx({QStringLiteral("ls"), a, QStringLiteral("docs"), QStringLiteral("-l")});
    // 1,048,561 bytes are just under 1,024 KB and are rounded up to it, while the empty file stays
    // at 0 KB.
    EXPECT_TRUE(table.out.contains("large.bin      Other file  1,024 KB")) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains("empty          Other file      0 KB")) << table.out.toStdString();
    const QJsonArray json = QJsonDocument::fromJson(lkbx({QStringLiteral("ls"), a, QStringLiteral("-R"), QStringLiteral("--json")}).out).array();
    // The six entries are docs, the four items in it and the top-level notes.txt. They come in
    // tree order, so index 1 is docs/notes.txt and index 2 is docs/large.bin.
    ASSERT_EQ(json.size(), 6);
    EXPECT_EQ(json[2].toObject()[QStringLiteral("path")].toString(), QStringLiteral("docs/large.bin"));
    EXPECT_EQ(json[2].toObject()[QStringLiteral("size")].toInteger(), 1048561);
    // Encrypted content takes whole blocks of 16 bytes: 1,048,561 is one more than 65,535 blocks,
    // so it needs 65,536 of them, which is 1,048,576 bytes.
    EXPECT_EQ(json[2].toObject()[QStringLiteral("encryptedSize")].toInteger(), 1048576);
    EXPECT_EQ(json[2].toObject()[QStringLiteral("sizeText")].toString(), QStringLiteral("1,024 KB"));
    EXPECT_EQ(json[1].toObject()[QStringLiteral("kind")].toString(), QStringLiteral("text"));

    const LkbxResult info = lkbx({QStringLiteral("info"), a});
    EXPECT_TRUE(info.out.contains("Items:           5")) << info.out.toStdString();
    // Three copies of notes.txt at 6 bytes and large.bin give 18 + 1,048,561. Encrypted, each copy
    // takes 16 bytes, so the next line expects 48 + 1,048,576. The empty file adds nothing to
    // either sum.
    EXPECT_TRUE(info.out.contains("Plaintext size:  1,048,579 bytes")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Encrypted size:  1,048,624 bytes")) << info.out.toStdString();
}

TEST_F(LkbxTest, AddRefusesWhatItCannotTakeBeforeTouchingTheArchive)
{
    create();
    const QByteArray before = readFile(QStringLiteral("a.lkbx"));
    writeFile(QStringLiteral("notes.txt"), "x");
    QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    // Where notes.txt comes first, that file could be added by itself; the refusal of what follows
    // has to keep it out too. "1920" lacks a height, and "0x600" has the right form but a width of
    // zero.
    const struct {
        QStringList arguments;
        const char *message;
        const char *chinese;
    } cases[] = {
        {{QStringLiteral("missing.txt")}, "no such file", "missing.txt：没有这个文件"},
        {{QStringLiteral("notes.txt"), QStringLiteral("folder")}, "a folder; use -r", "folder：是文件夹；用 -r"},
        {{QStringLiteral("a.lkbx")}, "cannot be added to itself", "档案不能加入到它自己"},
        {{QStringLiteral("notes.txt"), QStringLiteral("--max-photo"), QStringLiteral("1920")}, "--max-photo wants WIDTHxHEIGHT", "--max-photo 要的是"},
        {{QStringLiteral("notes.txt"), QStringLiteral("--max-photo"), QStringLiteral("0x600")}, "--max-photo wants WIDTHxHEIGHT", "而不是“0x600”"},
    };
    // add runs in lkbx-media, which speaks the language lkbx chose, by option or by locale.
    for (const auto &c : cases) {
        const QStringList arguments = QStringList{QStringLiteral("add"), QStringLiteral("a.lkbx")} + c.arguments;
        EXPECT_TRUE(Failed(lkbx(arguments), 1, c.message)) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(Failed(lkbx(QStringList{QStringLiteral("--lang=zh")} + arguments), 1, c.chinese))
            << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(Failed(lkbxInChinese(arguments), 1, c.chinese)) << c.arguments.join(u' ').toStdString();
    }
    // One comparison covers the fifteen refused runs above, five rows in three ways of choosing
    // the language.
    EXPECT_EQ(readFile(QStringLiteral("a.lkbx")), before);
}

TEST_F(LkbxTest, AddWithRecursionKeepsTheFolderTree)
{
    create();
    QDir dir(m_dir.path());
    for (const char *folder : {"photos/2024/empty", "photos/b"})
        ASSERT_TRUE(dir.mkpath(QLatin1String(folder)));
    writeFile(QStringLiteral("photos/top.txt"), "top");
    writeFile(QStringLiteral("photos/2024/deep.bin"), QByteArray(3000, 'd'));
    // The file system takes a colon in a name, but an archive does not, as mkdir's refusal of
    // "a:b" shows. add must store the file under a changed name and say so on stderr.
    writeFile(QStringLiteral("photos/b/x:y.txt"), "colon");
    // The link leads from photos/b back to photos. A walk that followed it would come to b again
    // and never reach an end, so it has to be skipped, with a note.
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), path(QStringLiteral("photos/b/up"))));
    // The name photos is taken in the archive before the tree is added. The added folder therefore
    // becomes "photos (1)"; had the two been merged, the list below would differ.
    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), QStringLiteral("a.lkbx"), QStringLiteral("photos")}).exitCode, 0);

    // The path ends in a slash, as shells complete folder names. The stored folder must still be
    // named after photos and not get an empty name.
    const LkbxResult added = lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("photos/"), QStringLiteral("-r")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.err.contains("photos/b/up: skipped, a link to a folder")) << added.err.toStdString();
    EXPECT_TRUE(added.err.contains("stored as \"x_y.txt\"")) << added.err.toStdString();
    // Within a folder the subfolders come before the files: 2024 and b before top.txt, and empty
    // before deep.bin. The comparison starts at the second entry of the tree, as the first is the
    // root.
    const QStringList expected = {
        QStringLiteral("photos 1"),
        QStringLiteral("photos (1) 1"),  // the existing folder keeps its name
        QStringLiteral("photos (1)/2024 1"),
        QStringLiteral("photos (1)/2024/empty 1"),
        QStringLiteral("photos (1)/2024/deep.bin 6"),
        QStringLiteral("photos (1)/b 1"),
        QStringLiteral("photos (1)/b/x_y.txt 5"),
        QStringLiteral("photos (1)/top.txt 5"),
    };
    EXPECT_EQ(treeOf(QStringLiteral("a.lkbx")).mid(1), expected);
    EXPECT_EQ(lkbx({QStringLiteral("cat"), QStringLiteral("a.lkbx"), QStringLiteral("photos (1)/2024/deep.bin")}).out,
              QByteArray(3000, 'd'));
    EXPECT_EQ(lkbx({QStringLiteral("verify"), QStringLiteral("a.lkbx")}).exitCode, 0);
}

// A folder (left open) or file named by its bytes, made through the folder it goes into, since
// names that are not UTF-8 and paths past the system's limit cannot go through QDir.
int MakeFolderAt(int at, const QByteArray &name)
{
    // The folder is made and opened relative to an open one, so the system is given a single name
    // however deep the place lies. The result is a new descriptor that the caller has to close, or
    // -1 on failure; at itself stays open.
    if (::mkdirat(at, name.constData(), 0755) != 0)
        return -1;
    return ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool MakeFileAt(int at, const QByteArray &name, const QByteArray &contents)
{
    // O_EXCL makes an existing file an error, so a fixture cannot quietly reuse something that is
    // already there. The result is true when the contents were written in full, and the descriptor
    // is closed in both cases.
    const int file = ::openat(at, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool written = file >= 0 && ::write(file, contents.constData(), static_cast<size_t>(contents.size())) == contents.size();
    if (file >= 0)
        ::close(file);
    return written;
}

TEST_F(LkbxTest, AddWithRecursionNamesEveryEntryItCannotTakeAndExitsWithOne)
{
    // 17 levels of it below "deep" run past the 4096 bytes a path may have; 16 do not.
    const QByteArray level(250, 'n');
    QString deepFolder = QStringLiteral("deep");
    QStringList deepStored;
    // A level adds 251 bytes with its slash. 16 levels take 4,016 of the 4,096, which leaves 80
    // for the temporary directory's path, "deep" and the file name; 17 levels take 4,267. A change
    // to the level's length has to keep one sum below the limit and the other above it.
    for (int i = 0; i < 16; ++i) {
        deepFolder += u'/' + QString::fromLatin1(level);
        deepStored << deepFolder << deepFolder + QStringLiteral("/f.txt");
    }
    const auto makeDeep = [&](int at) {
        // Works on a duplicate, because the loop closes each folder after opening the one inside
        // it, and the caller still needs its own descriptor. A failed step leaves folder at -1,
        // which ends the loop and is not closed again.
        int folder = ::dup(at);
        bool made = folder >= 0;
        for (int i = 0; i < 17 && made; ++i) {
            const int inner = MakeFolderAt(folder, level);
            ::close(folder);
            folder = inner;
            made = inner >= 0 && MakeFileAt(inner, "f.txt", "f");
        }
        if (folder >= 0)
            ::close(folder);
        return made;
    };
    const struct {
        const char *folder;  // holds ok.txt and what `make` puts there
        // Gets a descriptor of the case's folder, puts the entry there that add cannot take, and
        // tells whether that worked. It must leave at open, as the loop below closes it.
        std::function<bool(int at)> make;
        // Bytes that are not valid UTF-8 are expected in hex, as \xff, while the valid accented
        // letter in the same name stays a letter.
        QByteArray message;
        QStringList stored;  // besides the folder and its ok.txt
        // The bad entry named on its own, as lkbx gets the bytes that are not UTF-8: as U+FFFD.
        QString argument;
        // Expected when the entry is the argument itself: then the command refuses it, whereas the
        // walk over a folder notes it and goes on. A row with an empty argument, the locked
        // folder, leaves this second check out.
        QByteArray refusal;
    } cases[] = {
        {"file", [](int at) { return MakeFileAt(at, "\xff\xfe" "bad \xc3\xa9.txt", "bad"); },
         "file/\\xff\\xfebad \xc3\xa9.txt: not added: its name is not valid UTF-8", {},
         QStringLiteral("file/\ufffd\ufffdbad \u00e9.txt"), "file/\\xff\\xfebad \xc3\xa9.txt: cannot be added: its name is not valid UTF-8"},
        {"folder",
         [](int at) {
             const int inner = MakeFolderAt(at, "d\xff");
             const bool made = inner >= 0 && MakeFileAt(inner, "in.txt", "in");
             if (inner >= 0)
                 ::close(inner);
             return made;
         },
         "folder/d\\xff: not added: its name is not valid UTF-8", {},
         QStringLiteral("folder/d\ufffd/in.txt"), "folder/d\\xff: cannot be added: its name is not valid UTF-8"},
        {"locked", [](int at) { return ::mkdirat(at, "locked", 0) == 0; },
         "locked/locked: not added: cannot read the folder: Permission denied", {}, {}, {}},
        {"deep", makeDeep, (deepFolder + u'/' + QString::fromLatin1(level)).toUtf8() + ": not added: the path is too long",
         deepStored, deepFolder + u'/' + QString::fromLatin1(level) + QStringLiteral("/f.txt"), "the path is too long"},
    };
    // QTemporaryDir cannot remove names that are not UTF-8 or paths that long.
    const auto removeFixtures = qScopeGuard([&] {
        // Runs when the test ends, also after a failed ASSERT has returned early. Folders that
        // were not made by then are left out of the list, so chmod and rm get existing paths.
        QStringList folders;
        for (const auto &c : cases) {
            if (QFileInfo::exists(path(QLatin1String(c.folder))))
                folders << path(QLatin1String(c.folder));
        }
        if (folders.isEmpty())
            return;
        // The folder of the locked case was made with mode 0. Its owner gets the rights back
        // before rm goes through the tree.
        QProcess::execute(QStringLiteral("chmod"), QStringList{QStringLiteral("-R"), QStringLiteral("u+rwx")} + folders);
        QProcess::execute(QStringLiteral("rm"), QStringList{QStringLiteral("-rf")} + folders);
    });

    for (const auto &c : cases) {
        const QString folder = QLatin1String(c.folder);
        if (folder == QLatin1String("locked") && ::geteuid() == 0)
            continue;  // root reads any folder
        const QString archive = folder + QStringLiteral(".lkbx");
        create(archive);
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
        // A file without any problem beside the bad entry: it has to be in the archive afterwards,
        // although the command ends with exit 1.
        writeFile(folder + QStringLiteral("/ok.txt"), "ok");
        const int at = ::open(QFile::encodeName(path(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(at, 0);
        const bool made = c.make(at);
        ::close(at);
        ASSERT_TRUE(made) << c.folder;

        EXPECT_TRUE(Failed(lkbx({QStringLiteral("add"), archive, folder, QStringLiteral("-r")}), 1, c.message.constData()))
            << c.folder;
        // Leaves out the root and cuts the kind behind the last blank of each entry, so that the
        // paths remain.
        QStringList stored;
        for (const QString &node : treeOf(archive).mid(1))
            stored << node.section(u' ', 0, -2);
        QStringList expected = QStringList{folder, folder + QStringLiteral("/ok.txt")} + c.stored;
        // Both lists are sorted, so the test fixes which nodes are stored and not their order.
        // Each is then joined into one text, with one path per line in gtest's report.
        stored.sort();
        expected.sort();
        EXPECT_EQ(stored.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << c.folder;
        if (!c.argument.isEmpty()) {
            EXPECT_TRUE(Failed(lkbx({QStringLiteral("add"), archive, c.argument}), 1, c.refusal.constData())) << c.folder;
        }
    }
    // Exit 1 with the rest committed is what the help promises.
    EXPECT_TRUE(lkbx({QStringLiteral("add"), QStringLiteral("--help")}).out.contains("the exit status is 1 although the rest is in the archive"));
}

TEST_F(LkbxTest, AddShrinksPhotosAndLeavesOutWhatDoesNotDecode)
{
    create();
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path(QStringLiteral("wide.png"))));
    // The name says JPEG but the bytes are one repeated letter. add takes it for a photo because
    // of its name and then finds that it cannot be decoded.
    writeFile(QStringLiteral("broken.jpg"), QByteArray(3000, 'j'));
    writeFile(QStringLiteral("notes.txt"), "notes");

    const LkbxResult added = lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("wide.png"),
                                   QStringLiteral("broken.jpg"), QStringLiteral("notes.txt"), QStringLiteral("--max-photo"),
                                   QStringLiteral("800x600")});
    // One of three files was left out, which makes the exit status 1, though the other two are in
    // the archive. stdout names just what was stored.
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_EQ(added.out, "wide.png\nnotes.txt\n");
    EXPECT_TRUE(added.err.contains("lkbx: not added: \"broken.jpg\" is not a BMP, GIF, JPEG or PNG picture that can be decoded\n"))
        << added.err.toStdString();
    EXPECT_TRUE(added.err.contains("1 of 3 files could not be added")) << added.err.toStdString();

    const QJsonArray json = QJsonDocument::fromJson(lkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx"), QStringLiteral("--json")}).out).array();
    ASSERT_EQ(json.size(), 2);
    // 2000 x 1000 has to fit into 800 x 600. The width sets the scale, 800 / 2000 = 0.4, since the
    // height would allow 0.6; so 1000 becomes 400 and the proportions stay.
    EXPECT_EQ(json[0].toObject()[QStringLiteral("width")].toInt(), 800);
    EXPECT_EQ(json[0].toObject()[QStringLiteral("height")].toInt(), 400);
    // Decodes the stored content itself, which checks the picture independently of the width and
    // height that ls reports for it.
    const QImage stored = QImage::fromData(lkbx({QStringLiteral("cat"), QStringLiteral("a.lkbx"), QStringLiteral("wide.png")}).out);
    EXPECT_EQ(stored.size(), QSize(800, 400));
    EXPECT_EQ(lkbx({QStringLiteral("verify"), QStringLiteral("a.lkbx")}).exitCode, 0);
}

TEST_F(LkbxTest, PlayDecodesAnItemToNowhereAndRefusesWhatDoesNotPlay)
{
    create();
    QProcess ffmpeg;
    // One second at 25 frames a second gives the 25 frames expected from play below. ffmpeg must
    // be installed: if it cannot be started, waitForFinished returns false and the assertion ends
    // the test.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=size=96x64:rate=25:duration=1"),
                                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path(QStringLiteral("clip.mp4"))});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    writeFile(QStringLiteral("song.mp3"), QByteArray(4000, 's'));  // named like audio, holds none
    ASSERT_EQ(lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("clip.mp4")}).exitCode, 0);
    ASSERT_EQ(lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("song.mp3")}).exitCode, 1);
    writeFile(QStringLiteral("notes.txt"), "not media");
    ASSERT_EQ(lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("notes.txt")}).exitCode, 0);

    const LkbxResult played = lkbx({QStringLiteral("play"), QStringLiteral("a.lkbx"), QStringLiteral("clip.mp4"), QStringLiteral("--null")});
    ASSERT_EQ(played.exitCode, 0) << played.err.toStdString();
    // The size of the file on disk. play has to report the item's plaintext size as its total, not
    // the larger size the encrypted content may take.
    const qint64 size = QFileInfo(path(QStringLiteral("clip.mp4"))).size();
    EXPECT_TRUE(played.out.startsWith("frames 25 decoded ")) << played.out.toStdString();
    EXPECT_TRUE(played.out.contains(QStringLiteral(" of %1 bytes").arg(size).toUtf8())) << played.out.toStdString();
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("play"), QStringLiteral("a.lkbx"), QStringLiteral("notes.txt"), QStringLiteral("--null")}),
                       1, "is not video or audio"));

    // Played for real, a video asks for a window, also when its container (FLV) tells the
    // picture's size only in its frames. There is no display here, so it says so.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                            path(QStringLiteral("clip.mp4")), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                            path(QStringLiteral("clip.flv"))});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    ASSERT_EQ(lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("clip.flv")}).exitCode, 0);
    // Without these two variables lkbx finds neither an X11 nor a Wayland display, so the test
    // gives the same result on a desktop as on a machine without one.
    LkbxOptions noDisplay = options();
    noDisplay.environment.remove(QStringLiteral("DISPLAY"));
    noDisplay.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const char *name : {"clip.mp4", "clip.flv"}) {
        SCOPED_TRACE(name);
        const LkbxResult shown = RunLkbx({QStringLiteral("play"), QStringLiteral("a.lkbx"), QLatin1String(name)}, noDisplay);
        // A missing display is told on stderr but is no failure of the command, so the exit status
        // stays 0.
        EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        EXPECT_TRUE(shown.err.contains("no display to show the pictures on")) << shown.err.toStdString();
    }
}

// A picture past the pixel limit is refused for what it is, too large, not as one that
// cannot be decoded; its header is all it takes to tell.
TEST_F(LkbxTest, APictureOfTooManyPixelsIsRefusedAsTooLarge)
{
    create();
    // PNG writes its numbers highest byte first, the reverse of littleEndian64. 20000 is 0x4E20,
    // so its four bytes are 00 00 4E 20.
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(value >> (24 - 8 * i));
        return bytes;
    };
    // A PNG chunk is a length, a four-letter type, the data and a CRC-32. The length counts the
    // data alone, hence the minus 4, while the checksum covers type and data. Given just "IEND",
    // this builds a chunk of length 0.
    const auto chunk = [&](const QByteArray &typeAndData) -> QByteArray {
        return bigEndian(static_cast<quint32>(typeAndData.size() - 4)) + typeAndData
               + bigEndian(Crc32(typeAndData.constData(), typeAndData.size()));
    };
    // 20000 x 20000 pixels, 8-bit RGB: 400 megapixels in a file of a few dozen bytes.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8)
                           + chunk("IHDR" + bigEndian(20000) + bigEndian(20000) + QByteArray("\x08\x02\x00\x00\x00", 5))
                           + chunk("IDAT") + chunk("IEND");
    // The file has 57 bytes: 8 of signature, 25 for IHDR and 12 for each of the two empty chunks.
    // IDAT holds no pixels, so a decoder that got past the header would fail, and the message
    // would then speak of decoding.
    writeFile(QStringLiteral("huge.png"), png);
    const LkbxResult added = lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("huge.png")});
    EXPECT_TRUE(Failed(added, 1, "\"huge.png\" is too large: a picture of 20000 x 20000 pixels, more than the 268 megapixels"));
    EXPECT_FALSE(added.err.contains("decoded")) << added.err.toStdString();
}

// What play refuses before decoding anything, and a content that fails its CRC-32 once it
// has been played through, to nowhere or for real.
TEST_F(LkbxTest, PlayRefusesWhatIsNotVideoOrAudioAndChecksWhatItPlayed)
{
    create();
    QProcess ffmpeg;
    // 0.4 seconds at 25 frames a second are ten frames, so playing the clip to its end, where the
    // checksum is compared, takes little time.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=size=32x32:rate=25:duration=0.4"),
                                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path(QStringLiteral("clip.mp4"))});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    writeFile(QStringLiteral("notes.txt"), "not media");
    QImage photo(16, 16, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(path(QStringLiteral("photo.png"))));
    // The order matters: clip.mp4 is added first and so gets the record right after the root,
    // which is the one the patch below changes.
    for (const char *name : {"clip.mp4", "notes.txt", "photo.png"})
        ASSERT_EQ(lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QLatin1String(name)}).exitCode, 0) << name;

    const struct {
        const char *name;
        const char *kind;
    } refused[] = {{"notes.txt", "text"}, {"photo.png", "photo"}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        const LkbxResult played = lkbx({QStringLiteral("play"), QStringLiteral("a.lkbx"), QLatin1String(r.name), QStringLiteral("--null")});
        EXPECT_TRUE(Failed(played, 1, "is not video or audio"));
        EXPECT_TRUE(played.err.contains(QStringLiteral("its kind is %1").arg(QLatin1String(r.kind)).toUtf8())) << played.err.toStdString();
        // Nothing on stdout shows that the refusal came before the line with the frame count that
        // a played item gives.
        EXPECT_TRUE(played.out.isEmpty());
    }

    // The clip is record 1; its FileCRC32 sits at offset 88 of the record.
    patchFile(QStringLiteral("a.lkbx"), 272 + 680 + 88, QByteArray("\x01\x02\x03\x04", 4));
    LkbxOptions noDisplay = options();
    noDisplay.environment.remove(QStringLiteral("DISPLAY"));
    noDisplay.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Both ways have to go through the whole content before they can compare the checksum. The
    // patched bytes 01 02 03 04 are read lowest first, so the message shows 04030201 as recorded.
    // Exit 3 takes the place of the 0 that a missing display alone would give.
    for (const bool toNowhere : {true, false}) {
        SCOPED_TRACE(toNowhere ? "--null" : "played");
        QStringList arguments = {QStringLiteral("play"), QStringLiteral("a.lkbx"), QStringLiteral("clip.mp4")};
        if (toNowhere)
            arguments << QStringLiteral("--null");
        const LkbxResult played = RunLkbx(arguments, noDisplay);
        EXPECT_TRUE(Failed(played, 3, "CRC-32 mismatch (04030201 recorded")) << played.err.toStdString();
    }
}

// A batch fails after its first file has been appended: the second file vanishes while the
// first is encrypted, or Ctrl-C arrives. The archive must come back byte for byte.
TEST_F(LkbxTest, AddIsAllOrNothing)
{
    create();
    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), QStringLiteral("a.lkbx"), QStringLiteral("docs")}).exitCode, 0);
    const QByteArray before = readFile(QStringLiteral("a.lkbx"));
    {
        // Sparse: large enough that the batch is still busy when the test acts, cheap on disk.
        QFile big(path(QStringLiteral("big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(32 << 20));
    }
    // Wraps an action so that it runs once the archive has grown past its old size, the sign that
    // the first content is being appended. After 20 seconds the action runs anyway, so an archive
    // that never grows ends in a failed check and not in an endless wait.
    const auto whenGrowing = [this, &before](const std::function<void(qint64)> &act) {
        // act is copied, since the returned function is used after this call has ended. before is
        // held by reference and lives until the end of the test.
        return [this, &before, act](qint64 pid) {
            QElapsedTimer waited;
            waited.start();
            while (QFileInfo(path(QStringLiteral("a.lkbx"))).size() <= before.size() && waited.elapsed() < 20000)
                QThread::usleep(200);
            act(pid);
        };
    };

    for (const bool interrupt : {false, true}) {
        // Written again in each round, because the first round deletes the file while add is
        // running.
        writeFile(QStringLiteral("second.txt"), "second");
        LkbxOptions running = options();
        running.whileRunning = whenGrowing([&](qint64 pid) {
            if (interrupt)
                ::kill(static_cast<pid_t>(pid), SIGINT);
            else
                QFile::remove(path(QStringLiteral("second.txt")));
        });
        const LkbxResult result = RunLkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("big.bin"),
                                           QStringLiteral("second.txt"), QStringLiteral("--to"), QStringLiteral("docs")}, running);
        if (interrupt)
            EXPECT_TRUE(Failed(result, 130, "interrupted; nothing was added"));
        else
            EXPECT_TRUE(Failed(result, 1, "nothing was added"));
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(QFileInfo(path(QStringLiteral("a.lkbx"))).size(), before.size());
        // Compared with == inside EXPECT_TRUE, so that a failure does not print two archives of
        // more than 13 MB. The size check before it already tells whether appended data was left
        // behind.
        EXPECT_TRUE(readFile(QStringLiteral("a.lkbx")) == before);
    }
}

TEST_F(LkbxTest, TerminationSignalsCutAnAddBackLikeCtrlC)
{
    create();
    const QByteArray before = readFile(QStringLiteral("a.lkbx"));
    {
        // Sparse and large: the signals land long before the last chunk.
        QFile big(path(QStringLiteral("big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(512) << 20));
    }
    // The three rows expect the same status 130, for SIGTERM and SIGHUP as well as for Ctrl-C. In
    // the last row a second SIGINT follows at once and must not end the process before the archive
    // is cut back.
    const struct {
        const char *what;
        std::vector<int> signals;
    } cases[] = {
        {"SIGTERM", {SIGTERM}},
        {"SIGHUP", {SIGHUP}},
        {"two SIGINTs", {SIGINT, SIGINT}},
    };
    for (const auto &c : cases) {
        LkbxOptions running = options();
        running.whileRunning = [&](qint64 pid) {
            QElapsedTimer waited;
            waited.start();
            // Waits until the archive grows, since a signal sent earlier would find nothing
            // appended and the test would not show that anything is undone.
            while (QFileInfo(path(QStringLiteral("a.lkbx"))).size() <= before.size() && waited.elapsed() < 20000)
                QThread::usleep(200);
            for (const int signal : c.signals)
                ::kill(static_cast<pid_t>(pid), signal);
        };
        const LkbxResult result = RunLkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("big.bin")}, running);
        EXPECT_TRUE(Failed(result, 130, "interrupted; nothing was added")) << c.what;
        // Each row has to leave the archive as it was, which is also why the next row can run on
        // the same file without a restore.
        EXPECT_TRUE(readFile(QStringLiteral("a.lkbx")) == before) << c.what;
    }
    EXPECT_TRUE(lkbx({QStringLiteral("--help")}).out.contains("130 interrupted (Ctrl-C, SIGTERM, SIGHUP)"));
}

TEST_F(LkbxTest, CrcMismatchExitsWithThreeAndStillWritesThePlaintext)
{
    create();
    // The text has 16 bytes with its newline, exactly one block, so the content fills its
    // encrypted space.
    writeFile(QStringLiteral("notes.txt"), "sixteen bytes!!\n");
    ASSERT_EQ(lkbx({QStringLiteral("add"), QStringLiteral("a.lkbx"), QStringLiteral("notes.txt")}).exitCode, 0);
    // The record's FileCRC32 sits at offset 88 of the second record.
    patchFile(QStringLiteral("a.lkbx"), 272 + 680 + 88, QByteArray("\x01\x02\x03\x04", 4));
    const LkbxResult result = lkbx({QStringLiteral("cat"), QStringLiteral("a.lkbx"), QStringLiteral("notes.txt")});
    EXPECT_TRUE(Failed(result, 3, "CRC-32 mismatch"));
    // The checksum can be compared once the whole content is decrypted, and by then the plaintext
    // is out. The exit status and the message are therefore the caller's sign that the output does
    // not match what was recorded.
    EXPECT_EQ(result.out, "sixteen bytes!!\n");
}

TEST_F(LkbxTest, ExtractRebuildsFoldersAndFolderRootsGiveTheirContents)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    // No path is named, so the whole tree is extracted, and the directory "all" is made on the
    // way. docs/empty in the list below shows that folders without items are rebuilt too.
    ASSERT_EQ(lkbx({QStringLiteral("extract"), a, QStringLiteral("-C"), QStringLiteral("all")}).exitCode, 0);
    EXPECT_EQ(filesBelow(QStringLiteral("all")),
              (QStringList{QStringLiteral("docs"), QStringLiteral("docs/empty"), QStringLiteral("docs/one.txt"),
                           QStringLiteral("docs/sub"), QStringLiteral("docs/sub/one.txt"), QStringLiteral("docs/two.bin"),
                           QStringLiteral("one.txt")}));
    EXPECT_EQ(readFile(QStringLiteral("all/docs/two.bin")), QByteArray(40000, 'x'));

    // A folder and an item: the folder's items and subfolders land in DIR itself.
    ASSERT_EQ(lkbx({QStringLiteral("extract"), a, QStringLiteral("docs/sub"), QStringLiteral("docs/two.bin"), QStringLiteral("-C"), QStringLiteral("some")}).exitCode, 0);
    EXPECT_EQ(filesBelow(QStringLiteral("some")), (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.bin")}));
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("extract"), a, QStringLiteral("nothing")}), 1, "no \"nothing\" in /"));
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("extract"), a, QStringLiteral("--overwrite"), QStringLiteral("maybe")}), 1, "ask, all or skip"));
}

TEST_F(LkbxTest, ExtractOverwriteModes)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const QStringList extract{QStringLiteral("extract"), a, QStringLiteral("docs"), QStringLiteral("-C"), QStringLiteral("out")};
    QDir().mkpath(path(QStringLiteral("out/sub")));
    // Puts known old contents where docs/sub/one.txt and docs/one.txt will land; docs is the named
    // folder, so its contents go straight into out. two.bin is not reset, and from the second
    // extract on it is in the way as well.
    const auto reset = [this] {
        writeFile(QStringLiteral("out/sub/one.txt"), "old sub");
        writeFile(QStringLiteral("out/one.txt"), "old one");
    };

    reset();
    EXPECT_EQ(lkbx(extract + QStringList{QStringLiteral("--overwrite"), QStringLiteral("skip")}).exitCode, 0);
    EXPECT_EQ(readFile(QStringLiteral("out/sub/one.txt")), "old sub");
    EXPECT_EQ(readFile(QStringLiteral("out/one.txt")), "old one");
    // Skipping concerns files that exist. two.bin did not exist yet and is written in the same
    // run.
    EXPECT_EQ(readFile(QStringLiteral("out/two.bin")).size(), 40000);

    EXPECT_EQ(lkbx(extract + QStringList{QStringLiteral("--overwrite"), QStringLiteral("all")}).exitCode, 0);
    EXPECT_EQ(readFile(QStringLiteral("out/sub/one.txt")), "one\n");
    EXPECT_EQ(readFile(QStringLiteral("out/one.txt")), "one\n");

    // "ask" with no terminal cannot ask: the job stops before touching the file.
    reset();
    // No --overwrite is given here, so this run also fixes "ask" as the default.
    EXPECT_TRUE(Failed(lkbx(extract), 1, "no terminal to ask"));
    EXPECT_EQ(readFile(QStringLiteral("out/sub/one.txt")), "old sub");

    // On a terminal: skip the first collision, overwrite all from the second on.
    PseudoTerminal terminal;
    LkbxOptions prompted = options();
    prompted.terminal = terminal.secondaryName();
    QByteArray seen;
    prompted.whileRunning = [&](qint64) {
        // The prompts come in tree order, sub/one.txt before one.txt. two.bin, left by the earlier
        // runs, collides too but gets no prompt, since the answer "a" covers everything after it.
        AnswerPrompts(terminal, {"out/sub/one.txt” already exists", "out/one.txt” already exists"}, {"s\n", "a\n"}, seen);
    };
    const LkbxResult asked = RunLkbx(extract, prompted);
    EXPECT_EQ(asked.exitCode, 0) << asked.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("out/sub/one.txt")), "old sub");
    EXPECT_EQ(readFile(QStringLiteral("out/one.txt")), "one\n");
}

TEST_F(LkbxTest, UnsafeNamesStayInsideTheChosenDirectory)
{
    createSample();
    // Used as they stand, these names would lead out of the target directory: the folder becomes
    // ".." and an item in it gets a path that climbs two levels. Nodes for which the old name is
    // returned are left alone by renameNodes.
    renameNodes(QStringLiteral("a.lkbx"), [](const ArchiveNode *node) {
        if (node->name() == QLatin1String("docs"))
            return QStringLiteral("..");
        if (node->name() == QLatin1String("two.bin"))
            return QStringLiteral("../../escape.bin");
        return node->name();
    });
    const LkbxResult result = lkbx({QStringLiteral("extract"), QStringLiteral("a.lkbx"), QStringLiteral("-C"), QStringLiteral("deep/out")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // A name of just dots gets an underscore in front, and slashes inside a name become
    // underscores: "../../escape.bin" is written as ".._.._escape.bin", one plain file name.
    EXPECT_TRUE(result.err.contains("unsafe name written as “_..”"));
    EXPECT_TRUE(result.err.contains("unsafe name written as “.._.._escape.bin”"));
    // The listing starts one level above the target directory, so a file written one level too
    // high would appear beside "out".
    EXPECT_EQ(filesBelow(QStringLiteral("deep")),
              (QStringList{QStringLiteral("out"), QStringLiteral("out/_.."), QStringLiteral("out/_../.._.._escape.bin"),
                           QStringLiteral("out/_../empty"), QStringLiteral("out/_../one.txt"), QStringLiteral("out/_../sub"),
                           QStringLiteral("out/_../sub/one.txt"), QStringLiteral("out/one.txt")}));
}

TEST_F(LkbxTest, ExtractBesideTheArchiveNeverWritesOverItOrItsOwnOutput)
{
    createSample();
    // The top-level one.txt takes the archive's name; in docs, one.txt becomes "two\bin",
    // which is "two_bin" on disk, the name two.bin then takes.
    renameNodes(QStringLiteral("a.lkbx"), [](const ArchiveNode *node) {
        // A parent that has no parent itself is the root, which is how the top-level one.txt is
        // told from the two in docs and docs/sub. The one in docs/sub keeps its name.
        const ArchiveNode *parent = node->parent();
        if (node->name() == QLatin1String("one.txt") && parent && !parent->parent())
            return QStringLiteral("a.lkbx");
        if (node->name() == QLatin1String("one.txt") && parent && parent->name() == QLatin1String("docs"))
            return QStringLiteral("two\\bin");
        if (node->name() == QLatin1String("two.bin"))
            return QStringLiteral("two_bin");
        return node->name();
    });
    const QByteArray before = readFile(QStringLiteral("a.lkbx"));
    // With --overwrite all existing files may be replaced without a question, so this is the mode
    // in which the archive itself, or a file this same run has just written, would be lost if they
    // were treated like other files.
    const LkbxResult result = lkbx({QStringLiteral("extract"), QStringLiteral("a.lkbx"), QStringLiteral("-C"), QStringLiteral("."),
                                    QStringLiteral("--overwrite"), QStringLiteral("all")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(readFile(QStringLiteral("a.lkbx")) == before);
    EXPECT_EQ(readFile(QStringLiteral("a (1).lkbx")), "one\n");
    EXPECT_EQ(readFile(QStringLiteral("docs/two_bin")), "one\n");
    // "two_bin" has no extension, so the number goes at the end of the name, while for a.lkbx it
    // goes before the extension.
    EXPECT_EQ(readFile(QStringLiteral("docs/two_bin (1)")), QByteArray(40000, 'x'));
    EXPECT_TRUE(result.err.contains("“./a.lkbx” is the archive; written as “./a (1).lkbx”")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("“./docs/two_bin” is a file written earlier by this extract; written as “./docs/two_bin (1)”"))
        << result.err.toStdString();
}

TEST_F(LkbxTest, ADirectoryInAnItemsWayFailsThatItemAndExitsWithOne)
{
    createSample();
    // Makes a directory with the name of the top-level item. The run has no terminal and no
    // --overwrite option, so the message expected below shows that a directory is refused as such
    // and not treated as a file to ask about.
    QDir().mkpath(path(QStringLiteral("out/one.txt")));
    const LkbxResult result = lkbx({QStringLiteral("extract"), QStringLiteral("a.lkbx"), QStringLiteral("-C"), QStringLiteral("out")});
    EXPECT_TRUE(Failed(result, 1, "/one.txt: \"out/one.txt\" is a directory; the item is not decrypted"));
    // One item that cannot be written does not take the others with it: docs is extracted in full,
    // and exit 1 tells that something is missing.
    EXPECT_EQ(readFile(QStringLiteral("out/docs/two.bin")), QByteArray(40000, 'x'));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("out/one.txt"))).isDir());
}

TEST_F(LkbxTest, VerifyListsEveryProblem)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const LkbxResult clean = lkbx({QStringLiteral("verify"), a});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    // The eight nodes are the root, three folders and four items; the items are the ones with
    // content to check.
    EXPECT_TRUE(clean.out.contains("8 nodes, 4 items checked, 0 problems")) << clean.out.toStdString();

    // Records: 0 root, 1 docs, 2 empty, 3 sub, 4 sub/one.txt, 5 docs/one.txt, 6 docs/two.bin, 7 one.txt.
    // Two stored checksums no longer match their contents.
    patchFile(a, 272 + 5 * 680 + 88, QByteArray(4, '\x55'));
    // Record n starts at 272 + n * 680. For record 7 that is 5,032, and its checksum at offset 88
    // lies at byte 5,120 of the file.
    patchFile(a, 272 + 7 * 680 + 88, QByteArray(4, '\x55'));
    const LkbxResult mismatches = lkbx({QStringLiteral("verify"), a});
    // The total is looked for on stderr, where Failed searches, while the problems themselves are
    // listed on stdout.
    EXPECT_TRUE(Failed(mismatches, 3, "2 problems"));
    EXPECT_TRUE(mismatches.out.contains("record 5 (/docs/one.txt): content: CRC-32")) << mismatches.out.toStdString();
    EXPECT_TRUE(mismatches.out.contains("record 7 (/one.txt): content: CRC-32")) << mismatches.out.toStdString();

    // Extracting keeps the file with its decrypted bytes and exits with 3.
    const LkbxResult extracted = lkbx({QStringLiteral("extract"), a, QStringLiteral("-C"), QStringLiteral("out")});
    EXPECT_TRUE(Failed(extracted, 3, "CRC-32 mismatch"));
    EXPECT_EQ(readFile(QStringLiteral("out/one.txt")), "one\n");
    EXPECT_EQ(readFile(QStringLiteral("out/docs/two.bin")).size(), 40000);

    // A content region that ends past the end of the file is damage: exit 2.
    patchFile(a, 272 + 6 * 680 + 24, littleEndian64(QFileInfo(path(a)).size() - 16));
    // The content of two.bin now starts 16 bytes before the end of the file but is 40,000 bytes
    // long, so it would run 39,984 bytes past the end. The two checksum problems are still there,
    // which makes three, and exit 2 for damage wins over exit 3 for mismatches.
    const LkbxResult damaged = lkbx({QStringLiteral("verify"), a});
    EXPECT_TRUE(Failed(damaged, 2, "3 problems"));
    EXPECT_TRUE(damaged.out.contains("record 6 (/docs/two.bin)")) << damaged.out.toStdString();
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("cat"), a, QStringLiteral("docs/two.bin")}), 2, "damaged archive"));
}

TEST_F(LkbxTest, APartlyLoadedTableIsReadButNeverRewritten)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    // Record 2 (docs/empty) claims Level 5 below a record of Level 1: loading stops there.
    patchFile(a, 272 + 2 * 680, QByteArray("\x05\x00\x00\x00", 4));
    // Taken after the patch: the damaged bytes are what the refused commands have to leave in
    // place, without mending them.
    const QByteArray before = readFile(a);
    const LkbxResult listed = lkbx({QStringLiteral("ls"), a, QStringLiteral("-R")});
    EXPECT_EQ(listed.exitCode, 2);
    EXPECT_TRUE(listed.err.contains("stops at record 2")) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains("docs")) << listed.out.toStdString();
    // The three items named one.txt are records 4, 5 and 7, behind the stop at record 2, so the
    // listing ends before the first of them.
    EXPECT_FALSE(listed.out.contains("one.txt")) << listed.out.toStdString();
    // Saving would drop every record from the stop on, so changes are refused.
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("new")}), 2, "left unchanged"));
    writeFile(QStringLiteral("x.txt"), "x");
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("add"), a, QStringLiteral("x.txt")}), 2, "left unchanged"));
    EXPECT_EQ(readFile(a), before);
}

TEST_F(LkbxTest, APartlyLoadedTableGivesWhatItCanAndExitsWithTwo)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    // Record 6 (docs/two.bin) claims Level 5 below a record of Level 2: it and one.txt are lost.
    patchFile(a, 272 + 6 * 680, QByteArray("\x05\x00\x00\x00", 4));
    // Records 0 to 5 still load, and with them two items, docs/sub/one.txt and docs/one.txt. Each
    // command has to work on those, leave two.bin unmentioned and still end with exit 2.
    const struct {
        QStringList arguments;
        const char *output;
    } commands[] = {
        {{QStringLiteral("info"), a}, "Items:           2"},
        {{QStringLiteral("ls"), a, QStringLiteral("-R")}, "docs/sub/one.txt"},
        {{QStringLiteral("cat"), a, QStringLiteral("docs/one.txt")}, "one\n"},
        {{QStringLiteral("extract"), a, QStringLiteral("-C"), QStringLiteral("out")}, ""},
        {{QStringLiteral("verify"), a}, "record 6: node 6: Level jumps"},
    };
    for (const auto &c : commands) {
        const LkbxResult result = lkbx(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments.front().toStdString() << ": " << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(c.output)) << result.out.toStdString();
        EXPECT_FALSE(result.out.contains("two.bin")) << result.out.toStdString();
    }
    // The top-level one.txt is record 7, behind the stop, so extract writes the two files of that
    // name below docs and no third one.
    EXPECT_EQ(filesBelow(QStringLiteral("out")),
              (QStringList{QStringLiteral("docs"), QStringLiteral("docs/empty"), QStringLiteral("docs/one.txt"),
                           QStringLiteral("docs/sub"), QStringLiteral("docs/sub/one.txt")}));
    EXPECT_EQ(readFile(QStringLiteral("out/docs/one.txt")), "one\n");
}

TEST_F(LkbxTest, OnlyAnArchivesHeaderCanHaveAWrongPassword)
{
    create();
    const QByteArray good = readFile(QStringLiteral("a.lkbx"));
    QByteArray wrongSignature = good;
    // Changes the Signature alone. wrongBoth starts from this copy and changes the digest as well,
    // so the last two rows below differ in the digest and nothing else.
    wrongSignature[0] = '\0';
    QByteArray wrongBoth = wrongSignature;
    wrongBoth[82] = 'G';  // a digit of the digest
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(10);
    const auto randomBytes = [&](qsizetype size) {
        QByteArray bytes(size, '\0');
        for (char &b : bytes)
            b = static_cast<char>(random.bounded(256));
        return bytes;
    };
    const struct {
        const char *what;
        // The sizes are set against the 13,600,272 bytes of an empty archive. 13,600,300 random
        // bytes are enough for header and table, so they must be refused for what they hold;
        // 13,600,271 are one byte short of the table's end, and 272 are the header without a
        // table.
        QByteArray bytes;
        int status;
        const char *message;
    } files[] = {
        {"300 random bytes", randomBytes(300), 2, "not an archive, or its header is damaged"},
        {"13.6 MB of random bytes", randomBytes(13600300), 2, "not an archive, or its header is damaged"},
        {"the header alone", good.left(272), 2, "not an archive, or its header is damaged"},
        {"the table area cut short", good.left(13600271), 2, "not an archive, or its header is damaged"},
        {"signature and digest wrong", wrongBoth, 2, "not an archive, or its header is damaged"},
        // Readers never verified the signature: the digest alone decides whether it opens,
        // and a wrong one is damage, said with exit 2.
        {"only the signature wrong", wrongSignature, 2, "the Signature is not an archive's"},
    };
    for (const auto &f : files) {
        writeFile(QStringLiteral("x.lkbx"), f.bytes);
        EXPECT_TRUE(Failed(lkbx({QStringLiteral("ls"), QStringLiteral("x.lkbx")}), f.status, f.message)) << f.what;
    }
    // The counterpart to the rows above: an intact archive and another password is the case in
    // which lkbx may speak of a wrong password.
    LkbxOptions wrong = options();
    wrong.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("guess"));
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}, wrong), 2, "a.lkbx: wrong password"));
}

TEST_F(LkbxTest, VerifyChecksTheSignatureAndEveryKind)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    // Two faults in one file: the first four bytes of the Signature are zeroed, and record 7 gets
    // kind 7, one past the highest allowed. verify has to find both in one run, so it must go on
    // after a fault in the header.
    patchFile(a, 0, QByteArray(4, '\0'));
    patchFile(a, 272 + 7 * 680 + 4, QByteArray("\x07\x00\x00\x00", 4));
    const LkbxResult result = lkbx({QStringLiteral("verify"), a});
    EXPECT_TRUE(Failed(result, 2, "2 problems"));
    EXPECT_TRUE(result.out.contains("archive: header: the Signature is not an archive's")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("record 7 (/one.txt): kind (ImageIndex) 7 is not 0 to 6")) << result.out.toStdString();
}

// Damage a reader can step over is still damage: every command that meets it says so and
// exits with 2, and a writer adds nothing where it would land on a damaged item.
TEST_F(LkbxTest, DamageACommandStepsOverStillExitsWithTwo)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const QByteArray good = readFile(a);
    const QStringList extract{QStringLiteral("extract"), a, QStringLiteral("-C"), QStringLiteral("out"),
                              QStringLiteral("--overwrite"), QStringLiteral("all")};
    // The directory is there from the start, and --overwrite all is given, so the extract row can
    // fail for the damage and not for its target.
    QDir().mkpath(path(QStringLiteral("out")));
    writeFile(QStringLiteral("new.txt"), "new\n");
    const struct {
        const char *damage;
        // Runs after the loop has put the good archive back, so the rows do not build on one
        // another. Four bytes FF make a signed 32-bit kind of -1, and taking five bytes off the
        // end cuts into the content that was added last.
        std::function<void()> apply;
        QStringList command;
        const char *message;
    } cases[] = {
        {"no root", [&] { patchFile(a, 16, littleEndian64(0)); }, {QStringLiteral("info"), a}, "NodeCount 0"},
        {"no root", [&] { patchFile(a, 16, littleEndian64(0)); }, {QStringLiteral("verify"), a}, "1 problem"},
        {"a kind of -1", [&] { patchFile(a, 272 + 7 * 680 + 4, QByteArray(4, '\xFF')); }, {QStringLiteral("ls"), a}, "no known kind"},
        {"a kind of -1", [&] { patchFile(a, 272 + 7 * 680 + 4, QByteArray(4, '\xFF')); }, {QStringLiteral("info"), a}, "no known kind"},
        {"a kind of -1", [&] { patchFile(a, 272 + 7 * 680 + 4, QByteArray(4, '\xFF')); }, extract, "no known kind"},
        {"a file cut short", [&] { writeFile(a, good.left(good.size() - 5)); }, {QStringLiteral("add"), a, QStringLiteral("new.txt")}, "cut short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damage + (" / " + c.command.front().toStdString()));
        writeFile(a, good);
        c.apply();
        const QByteArray damaged = readFile(a);
        EXPECT_TRUE(Failed(lkbx(c.command), 2, c.message));
        // Holds for the readers and for add alike: none of them may mend the archive or append to
        // it.
        EXPECT_EQ(readFile(a), damaged);
    }
}

// Damage found as the table loads: every writer refuses with 2 before it writes a byte, and
// a reader still gives what it can and exits with 2.
TEST_F(LkbxTest, NoCommandWritesToADamagedArchive)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const QByteArray good = readFile(a);
    writeFile(QStringLiteral("new.txt"), "new\n");
    const struct {
        const char *damage;
        // The Signature at 0 and DataStartPosition at 32 are header fields. The others are at 272
        // + n * 680, plus 4 for the kind, 24 for the content's position and 48 for the
        // thumbnail's. A thumbnail at 1000 would lie in the node table, which runs from 272 to
        // 13,600,272.
        qint64 offset;
        QByteArray bytes;
        const char *message;
    } damages[] = {
        {"a zeroed Signature", 0, QByteArray(16, '\0'), "the Signature is not an archive's"},
        {"a moved DataStartPosition", 32, littleEndian64(1000), "DataStartPosition 1000 is not 13600272"},
        {"a kind of 7", 272 + 7 * 680 + 4, QByteArray("\x07\x00\x00\x00", 4), "ImageIndex"},
        {"a content region past the end", 272 + 6 * 680 + 24, littleEndian64(good.size() - 16), "node 6: content region"},
        {"a thumbnail inside the node table", 272 + 7 * 680 + 48, littleEndian64(1000), "node 7: thumbnail"},
    };
    const QStringList writers[] = {
        {QStringLiteral("mkdir"), a, QStringLiteral("new")},
        {QStringLiteral("rename"), a, QStringLiteral("docs"), QStringLiteral("papers")},
        {QStringLiteral("add"), a, QStringLiteral("new.txt")},
        {QStringLiteral("rm"), a, QStringLiteral("docs/one.txt")},
    };
    for (const auto &d : damages) {
        SCOPED_TRACE(d.damage);
        writeFile(a, good);
        patchFile(a, d.offset, d.bytes);
        const QByteArray damaged = readFile(a);
        // The writers run one after another on the same damaged file, without a restore in
        // between. That works because each has to leave the bytes as they were, which is checked
        // after each run.
        for (const QStringList &writer : writers) {
            EXPECT_TRUE(Failed(lkbx(writer), 2, d.message)) << writer.front().toStdString();
            EXPECT_EQ(readFile(a), damaged) << writer.front().toStdString();
        }
        // Reading still works: docs/sub/one.txt is record 4, and none of the damages touches it.
        // The listing has to name it while stderr and the exit status tell of the damage.
        const LkbxResult listed = lkbx({QStringLiteral("ls"), a, QStringLiteral("-R")});
        EXPECT_TRUE(Failed(listed, 2, d.message));
        EXPECT_TRUE(listed.out.contains("docs/sub/one.txt")) << listed.out.toStdString();
    }
}

TEST_F(LkbxTest, NamesThatCannotBeFoundOrShownAreRefused)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const struct {
        QStringList arguments;
        const char *message;
    } refusals[] = {
        {{QStringLiteral("mkdir"), a, QStringLiteral("/")}, "a name cannot be empty; enter a new folder name"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("docs//")}, "a name cannot be empty; enter a new folder name"},
        {{QStringLiteral("mkdir"), a, QStringLiteral(".")}, "\".\" cannot be a name; enter a new folder name"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("docs/..")}, "\"..\" cannot be a name; enter a new folder name"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("a\u0001b")}, "\"a\u0001b\": a name cannot contain control characters"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs"), QString()}, "a name cannot be empty; enter a new folder name"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/sub"), QStringLiteral(".")}, "\".\" cannot be a name"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/sub"), QStringLiteral("..")}, "\"..\" cannot be a name"},
        {{QStringLiteral("rename"), a, QStringLiteral("one.txt"), QStringLiteral("a\u0001b.txt")},
         "a name cannot contain control characters; enter a new file name"},
    };
    const QByteArray before = readFile(a);
    for (const auto &r : refusals)
        EXPECT_TRUE(Failed(lkbx(r.arguments), 1, r.message)) << r.arguments.join(u' ').toStdString();
    EXPECT_EQ(readFile(a), before);
}

TEST_F(LkbxTest, AddStoresForbiddenCharactersAsUnderscoresAndSaysSo)
{
    create();
    const QString a = QStringLiteral("a.lkbx");
    writeFile(QStringLiteral("a:b.txt"), "colon\n");
    writeFile(QStringLiteral("q?.bin"), "question\n");
    writeFile(QStringLiteral("a_b.txt"), "plain\n");
    // a_b.txt is named first and takes its name. a:b.txt then turns into the same name and has to
    // become "a_b (1).txt", so the forbidden characters must be replaced before the search for a
    // free name.
    const LkbxResult added = lkbx({QStringLiteral("add"), a, QStringLiteral("a_b.txt"), QStringLiteral("a:b.txt"), QStringLiteral("q?.bin")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, "a_b.txt\na_b (1).txt\nq_.bin\n");
    EXPECT_TRUE(added.err.contains("a:b.txt: stored as \"a_b (1).txt\"")) << added.err.toStdString();
    EXPECT_TRUE(added.err.contains("q?.bin: stored as \"q_.bin\"")) << added.err.toStdString();
    // A file stored under its own name gets no note; the notes are for names that changed.
    EXPECT_FALSE(added.err.contains("a_b.txt: stored")) << added.err.toStdString();
    EXPECT_EQ(lkbx({QStringLiteral("cat"), a, QStringLiteral("a_b (1).txt")}).out, "colon\n");
    EXPECT_EQ(lkbx({QStringLiteral("cat"), a, QStringLiteral("q_.bin")}).out, "question\n");
}

TEST_F(LkbxTest, ATerminalGetsNamesWithTheirControlCharactersEscaped)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    // Written raw, this name would set the window's title, turn the text red and break the line.
    // It holds the three kinds of bytes the checks below look for: ESC, BEL and a newline.
    const QString hostile = QStringLiteral("\x1b]0;owned\x07\x1b[31mred\nline.txt");
    // The three items named one.txt all get this name, so it appears at the top level, in docs and
    // in docs/sub.
    renameNodes(a, [&](const ArchiveNode *node) { return node->name() == QLatin1String("one.txt") ? hostile : node->name(); });

    // A file that is not the photo its name says, named to repaint the terminal: the reason
    // it was left out names it too.
    const QString badPhoto = QStringLiteral("\x1b[2Jbad.jpg");
    writeFile(badPhoto, QByteArray(3000, 'j'));

    PseudoTerminal terminal;
    LkbxOptions interactive = options();
    interactive.terminal = terminal.secondaryName();
    interactive.outputToTerminal = true;
    RunLkbx({QStringLiteral("add"), a, badPhoto}, interactive);
    QByteArray added = terminal.readAvailable();
    // With these sequences taken out, an ESC byte that is still in the text can come from a name,
    // and the check below fails on it.
    added.replace("\x1b[K", "");  // the progress meter's own clearing of its line
    EXPECT_TRUE(added.contains("lkbx: not added: \"\\x1b[2Jbad.jpg\" is not")) << added.toStdString();
    EXPECT_TRUE(added.contains("1 of 1 files could not be added\r\n")) << "with no others to speak of";
    EXPECT_FALSE(added.contains('\x1b')) << added.toStdString();

    const QStringList commands[] = {
        {QStringLiteral("ls"), a},
        {QStringLiteral("ls"), a, QStringLiteral("docs/nothing")},
        {QStringLiteral("info"), a},
        {QStringLiteral("ls"), a, QStringLiteral("--password-file"), QStringLiteral("no\x1b[2Jfile")},
    };
    QByteArray shown;
    for (const QStringList &command : commands) {
        RunLkbx(command, interactive);
        shown += terminal.readAvailable();
    }
    // A newline in a name is shown as \n, the other control characters as \x and two hex digits.
    EXPECT_TRUE(shown.contains("\\x1b]0;owned\\x07\\x1b[31mred\\nline.txt")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("no \"nothing\" in /docs")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("no\\x1b[2Jfile")) << shown.toStdString();
    // The texts of the four commands are searched together, so a raw ESC in the listing, in the
    // error about docs/nothing or in the one about the password file fails here.
    EXPECT_FALSE(shown.contains('\x1b')) << shown.toStdString();
    EXPECT_FALSE(shown.contains('\x07')) << shown.toStdString();

    // Not a terminal: the bytes of the name, and JSON escapes as JSON does.
    EXPECT_TRUE(lkbx({QStringLiteral("ls"), a}).out.contains(hostile.toUtf8()));
    LkbxOptions jsonOnTerminal = interactive;
    // JSON goes to the terminal as well, but must keep its own escapes. Parsing what the terminal
    // received has to give back the original name, control characters included, which the form
    // used by ls would not do.
    const LkbxResult json = RunLkbx({QStringLiteral("ls"), a, QStringLiteral("--json")}, jsonOnTerminal);
    EXPECT_EQ(json.exitCode, 0);
    QByteArray jsonText = terminal.readAvailable();
    jsonText.replace("\r\n", "\n");  // the terminal's line discipline
    QJsonParseError error{};
    const QJsonArray entries = QJsonDocument::fromJson(jsonText, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << jsonText.toStdString();
    QStringList names;
    for (const QJsonValue &entry : entries)
        names << entry.toObject().value(QStringLiteral("name")).toString();
    EXPECT_TRUE(names.contains(hostile)) << jsonText.toStdString();
}

// Every message that quotes a name escapes it on a terminal as ls does, whichever command
// writes it and whatever the name is: an archive, a node, or a file add -r walks.
TEST_F(LkbxTest, MessagesOfWritersEscapeTheNamesTheyQuote)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const QString title = QStringLiteral("\x1b]0;owned\x07");
    // The backslashes are doubled, so this is the visible text the terminal must show and holds no
    // control character itself.
    const QByteArray escapedTitle = "\\x1b]0;owned\\x07";
    // The folder's name has control characters as well as the file's in it, so add -r meets such
    // names at two levels, and the message about the file quotes both.
    QDir().mkpath(path(QStringLiteral("tree/") + title));
    writeFile(QStringLiteral("tree/") + title + QStringLiteral("/\x1b[2Jbad.jpg"), QByteArray(3000, 'j'));
    // A copy of the archive under a name with control characters, there for create to find in its
    // way.
    QFile::copy(path(a), path(title + QStringLiteral(".lkbx")));

    const struct {
        const char *what;
        QStringList arguments;
        QByteArray escaped;
    } cases[] = {
        {"mkdir of a name with control characters", {QStringLiteral("mkdir"), a, QStringLiteral("docs/") + title}, escapedTitle},
        {"mkdir with no archive", {QStringLiteral("mkdir"), QStringLiteral("none") + title, QStringLiteral("x")}, escapedTitle},
        {"rename to a name with control characters", {QStringLiteral("rename"), a, QStringLiteral("docs/sub"), title}, escapedTitle},
        {"rm of a name with control characters", {QStringLiteral("rm"), a, QStringLiteral("docs/") + title}, escapedTitle},
        {"add -r of a folder named so", {QStringLiteral("add"), a, QStringLiteral("-r"), QStringLiteral("tree")}, "\\x1b[2Jbad.jpg"},
        {"create over an archive named so", {QStringLiteral("create"), title + QStringLiteral(".lkbx")}, escapedTitle + ".lkbx already exists"},
        {"create an archive named so", {QStringLiteral("create"), QStringLiteral("new") + title + QStringLiteral(".lkbx")}, "created new" + escapedTitle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PseudoTerminal terminal;
        LkbxOptions interactive = options();
        interactive.terminal = terminal.secondaryName();
        interactive.outputToTerminal = true;
        // The exit status is not looked at: some rows are refusals and the last one creates an
        // archive. What counts is the text on the terminal.
        RunLkbx(c.arguments, interactive);
        QByteArray shown = terminal.readAvailable();
        shown.replace("\r\x1b[K", "");  // the progress meter's own clearing of its line
        EXPECT_TRUE(shown.contains(c.escaped)) << shown.toStdString();
        EXPECT_FALSE(shown.contains('\x1b')) << shown.toStdString();
        EXPECT_FALSE(shown.contains('\x07')) << shown.toStdString();
    }
}

TEST_F(LkbxTest, TheNodeLimitRefusesNewNodes)
{
    create();
    const QString a = QStringLiteral("a.lkbx");
    {
        ArchiveTree tree;
        ASSERT_TRUE(LoadNodeTable(tree, MakeArchiveRef(path(a), Password)).ok());
        const auto codecKeys = KeysOfPassword(Password);
        // One codec serves all the names below, and the keys stay in a variable for as long as it
        // is used.
        const NodeNameCodec codec(*codecKeys);
        // Runs to 19,998; with the root that makes 19,999 nodes, one short of the 20,000 records
        // of the table.
        for (int i = 1; i < 19999; ++i) {
            TFileInfo folder = NewFolderRecord();
            // The name goes into the record in encoded form here and to addNode as text in the
            // next step, from the same number, so the tree and the saved table agree.
            ASSERT_FALSE(codec.encode(QString::number(i), folder));
            tree.addNode(tree.root(), QString::number(i), folder);
        }
        ASSERT_FALSE(SaveNodeTable(tree, path(a)));
    }
    // 19,999 nodes: one more folder still fits, then nothing does; mkdir -p makes all its
    // folders or none.
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("-p"), QStringLiteral("p/q")}), 1, "this one is full"));
    // Succeeds because the refused mkdir -p before it left the last record free: p/q needs two
    // records, and p alone must not have been made. This folder then takes record 20,000.
    EXPECT_EQ(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("last")}).exitCode, 0);
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("more")}), 1,
                       "holds at most 19999 files and folders besides its root; this one is full"));
    writeFile(QStringLiteral("x.txt"), "x");
    // Both files are counted before the first is added. With 19,999 nodes besides the root there
    // is no room left, so two more exceed the limit by two.
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("add"), a, QStringLiteral("x.txt"), QStringLiteral("x.txt")}), 1,
                       "holds at most 19999 files and folders besides its root; it has 19999, and these 2 would exceed that by 2"));
}

// The short listing names, -l adds the columns; a path that names nothing as written is a
// pattern whose wildcards never match '/'.
TEST_F(LkbxTest, LsListsNamesOrColumnsAndMatchesPatternsInsideTheArchive)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const struct {
        QStringList options;
        QString path;
        QStringList lines;
    } cases[] = {
        {{}, QString(), {QStringLiteral("docs"), QStringLiteral("one.txt")}},
        {{}, QStringLiteral("docs"), {QStringLiteral("empty"), QStringLiteral("sub"), QStringLiteral("one.txt"), QStringLiteral("two.bin")}},
        {{}, QStringLiteral("docs/one.txt"), {QStringLiteral("one.txt")}},
        {{}, QStringLiteral("docs/*.txt"), {QStringLiteral("docs/one.txt")}},
        {{}, QStringLiteral("*"), {QStringLiteral("docs"), QStringLiteral("one.txt")}},
        {{}, QStringLiteral("*one.txt"), {QStringLiteral("one.txt")}},
        {{}, QStringLiteral("*/*/*"), {QStringLiteral("docs/sub/one.txt")}},
        {{}, QStringLiteral("*/???.bin"), {QStringLiteral("docs/two.bin")}},
        {{}, QStringLiteral("docs/[!e]*"), {QStringLiteral("docs/sub"), QStringLiteral("docs/one.txt"), QStringLiteral("docs/two.bin")}},
        {{}, QStringLiteral("docs/[a-f]*"), {QStringLiteral("docs/empty")}},
        {{}, QStringLiteral("/docs/one\\.txt"), {QStringLiteral("one.txt")}},
        {{QStringLiteral("-R")}, QStringLiteral("docs/s*"), {QStringLiteral("docs/sub"), QStringLiteral("docs/sub/one.txt")}},
        {{QStringLiteral("-R")}, QStringLiteral("docs/sub"), {QStringLiteral("one.txt")}},
    };
    for (const auto &c : cases) {
        // The path goes in front of the options, so -R has to be accepted after it. The first row
        // passes an empty path, which lists the root.
        const LkbxResult result = lkbx(QStringList{QStringLiteral("ls"), a, c.path} + c.options);
        EXPECT_EQ(result.exitCode, 0) << c.path.toStdString() << ": " << result.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(result.out), c.lines.join(u'\n') + u'\n') << c.path.toStdString();
    }

    const QList<QByteArray> table = lkbx({QStringLiteral("ls"), a, QStringLiteral("-l"), QStringLiteral("docs/t*")}).out.split('\n');
    // The heading, one line for docs/two.bin, and the empty piece that split gives behind the last
    // newline.
    ASSERT_EQ(table.size(), 3);
    EXPECT_TRUE(table[0].startsWith("Name          Type ")) << table[0].toStdString();
    // The name column is as wide as its longest entry, 12 characters here, with two blanks behind
    // it. That is why "Name" in the heading is followed by ten.
    EXPECT_TRUE(table[1].startsWith("docs/two.bin  Other file  ")) << table[1].toStdString();

    EXPECT_TRUE(Failed(lkbx({QStringLiteral("ls"), a, QStringLiteral("docs/*.jpg")}), 1, "nothing matches \"docs/*.jpg\""));
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("ls"), a, QStringLiteral("docs/none")}), 1, "no \"none\" in /docs"));
}

// A name that holds a wildcard character is found as written before it is taken as a pattern.
TEST_F(LkbxTest, ANameWithWildcardCharactersIsFoundAsWritten)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("x[1]")}).exitCode, 0);
    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("x1")}).exitCode, 0);
    // The folder x[1] is empty, so finding it as written prints nothing. Taken as a pattern, x[1]
    // would match x1, and that name would be printed.
    EXPECT_EQ(lkbx({QStringLiteral("ls"), a, QStringLiteral("-R"), QStringLiteral("x[1]")}).out, QByteArray());
    EXPECT_EQ(lkbx({QStringLiteral("ls"), a, QStringLiteral("x[1]/..")}).exitCode, 1);
    // There is no entry of this name, and the bracket is never closed, so nothing is found and the
    // exit status is 1.
    EXPECT_EQ(lkbx({QStringLiteral("ls"), a, QStringLiteral("x[1")}).exitCode, 1);
    // Nothing has this name as written, so it is a pattern: the bracket stands for one digit,
    // which matches x1 and not x[1].
    EXPECT_EQ(lkbx({QStringLiteral("ls"), a, QStringLiteral("x[0-9]")}).out, QByteArray("x1\n"));
    // A closing bracket without an opening one stands for itself. The question mark takes the
    // place of the opening bracket, so the pattern matches the name x[1].
    EXPECT_EQ(lkbx({QStringLiteral("ls"), a, QStringLiteral("x?1]")}).out, QByteArray("x[1]\n"));
}

TEST_F(LkbxTest, ExtractTakesPatternsAsTheEntriesTheyMatch)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const struct {
        QStringList paths;
        QStringList files;
    } cases[] = {
        {{QStringLiteral("docs/*.txt")}, {QStringLiteral("one.txt")}},
        // An entry two patterns match is decrypted once.
        {{QStringLiteral("docs/t*"), QStringLiteral("docs/[ot]*")}, {QStringLiteral("one.txt"), QStringLiteral("two.bin")}},
        {{QStringLiteral("*/[es]*")}, {QStringLiteral("one.txt")}},
        {{QStringLiteral("*/*/*"), QStringLiteral("docs/two.bin")}, {QStringLiteral("one.txt"), QStringLiteral("two.bin")}},
    };
    int run = 0;
    for (const auto &c : cases) {
        // A directory of its own for each row, so no file of an earlier row is in the way or in
        // the listing. out2 belongs to the second row and is read again after the loop.
        const QString out = QStringLiteral("out%1").arg(++run);
        const LkbxResult result = lkbx(QStringList{QStringLiteral("extract"), a} + c.paths + QStringList{QStringLiteral("-C"), out});
        EXPECT_EQ(result.exitCode, 0) << c.paths.join(u' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_EQ(filesBelow(out), c.files) << c.paths.join(u' ').toStdString();
    }
    EXPECT_EQ(readFile(QStringLiteral("out2/two.bin")), QByteArray(40000, 'x'));
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("extract"), a, QStringLiteral("docs/*.txt"), QStringLiteral("*.jpg"), QStringLiteral("-C"), QStringLiteral("none")}),
                       1, "nothing matches \"*.jpg\""));
    // One pattern without a match stops the command before the target directory is made, although
    // the pattern in front of it has a match.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none"))));
}

// Each step runs on the archive the steps before it left.
TEST_F(LkbxTest, MkdirMakesParentsWithPAndEveryFolderOrNone)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    // Folders have kind 1, so their entries end in " 1"; chopped(2) takes off the blank and the
    // digit. The root, of kind 0, is left out by the same test.
    const auto folders = [&] {
        QStringList found;
        for (const QString &node : treeOf(a)) {
            if (node.endsWith(QStringLiteral(" 1")))
                found << node.chopped(2);
        }
        return found;
    };
    const QStringList sample = folders();
    const struct {
        // The rows with m/n pair a folder that could be made with one that is refused, and m must
        // be missing from the tree afterwards. x/Y is refused even with -p, because x/y exists in
        // another letter case, while x/y itself with --parents is no error.
        QStringList arguments;
        int status;
        const char *message;
        // The folders beyond the sample's once the step is done, in tree order: x/p2 follows
        // x/y/z, and p1 comes last although it is named first. A refused step repeats the list of
        // the step before it.
        QStringList madeSoFar;
    } steps[] = {
        {{QStringLiteral("-p"), QStringLiteral("x/y/z")}, 0, "", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z")}},
        {{QStringLiteral("x/y"), QStringLiteral("--parents")}, 0, "", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z")}},
        {{QStringLiteral("x/y")}, 1, "already exists in /x", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z")}},
        {{QStringLiteral("q/r")}, 1, "no \"q\" in /", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z")}},
        {{QStringLiteral("-p"), QStringLiteral("one.txt/sub")}, 1, "/one.txt is a file, not a folder", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z")}},
        {{QStringLiteral("-p"), QStringLiteral("m/n"), QStringLiteral("x/Y")}, 1, "already exists in /x", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z")}},
        {{QStringLiteral("-p"), QStringLiteral("m/n"), QStringLiteral("m/a:b")}, 1, "cannot contain", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z")}},
        {{QStringLiteral("p1"), QStringLiteral("x/p2")}, 0, "", {QStringLiteral("x"), QStringLiteral("x/y"), QStringLiteral("x/y/z"), QStringLiteral("x/p2"), QStringLiteral("p1")}},
    };
    for (const auto &step : steps) {
        const QByteArray before = readFile(a);
        const LkbxResult result = lkbx(QStringList{QStringLiteral("mkdir"), a} + step.arguments);
        EXPECT_TRUE(Failed(result, step.status, step.message)) << step.arguments.join(u' ').toStdString();
        EXPECT_EQ(folders(), sample + step.madeSoFar) << step.arguments.join(u' ').toStdString();
        // A refused step must not change a byte. A step that succeeds may write the file, so just
        // its folders are compared.
        if (step.status != 0)
            EXPECT_EQ(readFile(a), before) << step.arguments.join(u' ').toStdString();
    }
}

// -v tells each item done on stderr, -q keeps the notes quiet; stdout is the same in all three.
TEST_F(LkbxTest, QuietAndVerboseChangeOnlyWhatStderrSays)
{
    createSample();
    const QString a = QStringLiteral("a.lkbx");
    const struct {
        // "%1" stands for the number of the run. The three runs share one archive, so each makes
        // its own folder and extracts to its own directory. create writes to the same new.lkbx
        // each time and needs --force for that.
        QStringList arguments;
        QByteArray out;
        QByteArray quiet;    // stderr with -q
        QByteArray normal;   // stderr without an option
        QByteArray verbose;  // stderr with -v
    } cases[] = {
        {{QStringLiteral("create"), QStringLiteral("new.lkbx"), QStringLiteral("--force")}, "", "",
         "lkbx: created new.lkbx. Remember the password: if it is forgotten, nobody can recover the archive's contents.\n",
         "lkbx: created new.lkbx. Remember the password: if it is forgotten, nobody can recover the archive's contents.\n"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("-p"), QStringLiteral("docs/n%1/m")}, "", "", "", "made /docs/n%1\nmade /docs/n%1/m\n"},
        {{QStringLiteral("add"), a, QStringLiteral("one.txt"), QStringLiteral("--to"), QStringLiteral("docs/n%1")}, "docs/n%1/one.txt\n", "", "",
         "added one.txt as /docs/n%1/one.txt\n"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/n%1/m"), QStringLiteral("M")}, "", "",
         "lkbx: \"m\" is already named so; nothing changed\n", "lkbx: \"m\" is already named so; nothing changed\n"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/n%1/m"), QStringLiteral("k")}, "", "", "", "renamed /docs/n%1/m to k\n"},
        {{QStringLiteral("cat"), a, QStringLiteral("docs/sub/one.txt")}, "one\n", "", "", "decrypted /docs/sub/one.txt\n"},
        {{QStringLiteral("extract"), a, QStringLiteral("docs/sub"), QStringLiteral("-C"), QStringLiteral("out%1")}, "", "", "",
         "decrypted /docs/sub/one.txt to out%1/one.txt\n"},
        {{QStringLiteral("ls"), a, QStringLiteral("docs/sub")}, "one.txt\n", "", "", ""},
    };
    const struct {
        const char *option;
        // Picks the column of stderr that belongs to the option. The struct of the rows has no
        // name, so decltype(cases[0]) is used to name its type.
        QByteArray (*stderrOf)(const decltype(cases[0]) &);
    } forms[] = {
        {"-q", [](const decltype(cases[0]) &c) { return c.quiet; }},
        {nullptr, [](const decltype(cases[0]) &c) { return c.normal; }},
        {"-v", [](const decltype(cases[0]) &c) { return c.verbose; }},
    };
    int run = 0;
    for (const auto &form : forms) {
        ++run;
        const auto numbered = [run](QByteArray text) { return text.replace("%1", QByteArray::number(run)); };
        // The rows of a run build on one another: mkdir makes docs/n1/m, and add puts a file into
        // docs/n1. The rename to M differs in letter case alone and changes nothing, so the next
        // rename still finds the folder as m.
        for (const auto &c : cases) {
            QStringList arguments;
            for (const QString &argument : c.arguments)
                arguments << QString(argument).replace(QStringLiteral("%1"), QString::number(run));
            if (form.option)
                arguments << QLatin1String(form.option);
            const LkbxResult result = lkbx(arguments);
            EXPECT_EQ(result.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << result.err.toStdString();
            EXPECT_EQ(result.out, numbered(c.out)) << arguments.join(u' ').toStdString();
            // Compared in full and not by a part of it, so an extra note with -q or a missing one
            // with -v fails as well.
            EXPECT_EQ(result.err, numbered(form.stderrOf(c))) << arguments.join(u' ').toStdString();
        }
    }
}

TEST_F(LkbxTest, QuietDrawsNoProgressOnATerminal)
{
    createSample();
    PseudoTerminal terminal;
    LkbxOptions interactive = options();
    interactive.terminal = terminal.secondaryName();
    interactive.outputToTerminal = true;
    // The second run meets the files of the first; --overwrite all keeps it from stopping to ask.
    const QStringList extract{QStringLiteral("extract"), QStringLiteral("a.lkbx"), QStringLiteral("-C"), QStringLiteral("out"),
                              QStringLiteral("--overwrite"), QStringLiteral("all")};
    ASSERT_EQ(RunLkbx(extract, interactive).exitCode, 0);
    // This run shows that there is a meter to keep quiet, without which the check for -q would
    // prove nothing. Reading also empties the terminal, so the last read holds the output of the
    // -q run alone.
    EXPECT_TRUE(terminal.readAvailable().contains(" MiB")) << "the meter shows without -q";
    ASSERT_EQ(RunLkbx(extract + QStringList{QStringLiteral("-q")}, interactive).exitCode, 0);
    EXPECT_EQ(terminal.readAvailable(), QByteArray());
}

} // namespace
} // namespace arkelo::test

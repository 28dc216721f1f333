// lkbx driven as a process: the commands' main paths, their refusals and exit statuses.

#include "LkbxRunner.h"

#include "core/archive/ArchiveTree.h"
#include "core/archive/NodeTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace arkelo::test {
namespace {

const QString Password = QStringLiteral("secret");

class LkbxTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    LkbxOptions options() const
    {
        LkbxOptions options;
        options.workingDirectory = m_dir.path();
        options.environment.insert(QStringLiteral("LKBX_PASSWORD"), Password);
        options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        return options;
    }

    LkbxResult lkbx(const QStringList &arguments) const { return RunLkbx(arguments, options()); }

    void create(const QString &archive = QStringLiteral("a.lkbx")) const
    {
        const LkbxResult result = lkbx({QStringLiteral("create"), archive});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Overwrites bytes of a file in place (for damaging archives).
    void patchFile(const QString &name, qint64 offset, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The archive's tree as the engine loads it, one "path kind" string per node below the root.
    QStringList treeOf(const QString &archive) const
    {
        ArchiveTree tree;
        const NodeTableLoad load = LoadNodeTable(tree, path(archive), Password);
        EXPECT_TRUE(load.ok()) << load.error.message.toStdString();
        QStringList nodes;
        for (const ArchiveNode *node : tree.preOrder()) {
            QStringList names;
            for (const ArchiveNode *n = node; n && n != tree.root(); n = n->parent())
                names.prepend(n->name());
            nodes << names.join(u'/') + u' ' + QString::number(node->imageIndex());
        }
        return nodes;
    }

    static QByteArray littleEndian64(qint64 value)
    {
        QByteArray bytes(8, '\0');
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    }

    QTemporaryDir m_dir;
};

::testing::AssertionResult Failed(const LkbxResult &result, int status, const char *message)
{
    if (result.exitCode == status && result.err.contains(message))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit " << result.exitCode << " (expected " << status << "), stderr: "
                                         << result.err.toStdString() << " (expected to contain \"" << message << "\")";
}

TEST_F(LkbxTest, UsageErrorsExitWithOne)
{
    const struct {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{}, "missing command"},
        {{QStringLiteral("frobnicate")}, "unknown command"},
        {{QStringLiteral("ls")}, "usage: lkbx ls"},
        {{QStringLiteral("rename"), QStringLiteral("a.lkbx"), QStringLiteral("x")}, "usage: lkbx rename"},
        {{QStringLiteral("ls"), QStringLiteral("a.lkbx"), QStringLiteral("--bogus")}, "Unknown option"},
        {{QStringLiteral("ls"), QStringLiteral("missing.lkbx")}, "no such file"},
        {{QStringLiteral("create"), QStringLiteral("b.lkbx"), QStringLiteral("--password"), QStringLiteral("pw")},
         "never taken from an argument"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(Failed(lkbx(c.arguments), 1, c.message)) << c.arguments.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.lkbx"))));
}

TEST_F(LkbxTest, EveryCommandHasHelp)
{
    for (const char *command : {"create", "info", "ls", "mkdir", "rename"}) {
        const LkbxResult result = lkbx({QLatin1String(command), QStringLiteral("--help")});
        EXPECT_EQ(result.exitCode, 0) << command;
        EXPECT_TRUE(result.out.startsWith(QByteArray("Usage: lkbx ").append(command))) << result.out.toStdString();
    }
    const LkbxResult general = lkbx({QStringLiteral("--help")});
    EXPECT_EQ(general.exitCode, 0);
    EXPECT_TRUE(general.out.contains("Exit status"));
}

TEST_F(LkbxTest, CreateWritesAnEmptyArchiveAndRefusesToReplaceWithoutForce)
{
    create(QStringLiteral("photos.lkbx"));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("photos.lkbx"))).size(), 13600272);
    EXPECT_EQ(treeOf(QStringLiteral("photos.lkbx")), QStringList{QStringLiteral(" 0")});

    const LkbxResult info = lkbx({QStringLiteral("info"), QStringLiteral("photos.lkbx")});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.out.contains("Root:            photos.lkbx"));
    EXPECT_TRUE(info.out.contains("Nodes:           1 of 20000"));
    EXPECT_TRUE(info.out.contains("File size:       13,600,272 bytes (13,282 KB)")) << info.out.toStdString();

    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), QStringLiteral("photos.lkbx"), QStringLiteral("x")}).exitCode, 0);
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("create"), QStringLiteral("photos.lkbx")}), 1, "already exists"));
    EXPECT_EQ(treeOf(QStringLiteral("photos.lkbx")).size(), 2);
    EXPECT_EQ(lkbx({QStringLiteral("create"), QStringLiteral("photos.lkbx"), QStringLiteral("--force")}).exitCode, 0);
    EXPECT_EQ(treeOf(QStringLiteral("photos.lkbx")).size(), 1);
}

TEST_F(LkbxTest, PasswordComesFromFileEnvironmentOrTerminalNeverFromArguments)
{
    LkbxOptions bare = options();
    bare.environment.remove(QStringLiteral("LKBX_PASSWORD"));
    // No source at all, and no terminal: refused, even with a would-be password among the arguments.
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("a.lkbx"), QStringLiteral("secret")}, bare), 1,
                       "usage: lkbx create"));
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("a.lkbx")}, bare), 1, "no password"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.lkbx"))));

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
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}, environment), 2, "wrong password"));
    // Letter case counts.
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("FILE-PW"));
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}, environment), 2, "wrong password"));

    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("seventeen-chars-x"));
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("b.lkbx")}, environment), 1, "longer than 16"));
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QString());
    EXPECT_TRUE(Failed(RunLkbx({QStringLiteral("create"), QStringLiteral("b.lkbx")}, environment), 1, "cannot be empty"));
}

// Answers the terminal prompts of a running lkbx, one answer per prompt, in order.
void AnswerPrompts(PseudoTerminal &terminal, const QList<QByteArray> &prompts, const QList<QByteArray> &answers,
                   QByteArray &seen)
{
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        QElapsedTimer waited;
        waited.start();
        while (!seen.contains(prompts[i]) && waited.elapsed() < 10000) {
            QThread::msleep(5);
            seen += terminal.readAvailable();
        }
        seen.replace(prompts[i], "<answered>");
        terminal.write(answers[i]);
    }
}

TEST_F(LkbxTest, TerminalPromptAsksTwiceForANewArchiveWithoutEcho)
{
    for (const bool same : {false, true}) {
        PseudoTerminal terminal;
        LkbxOptions prompted = options();
        prompted.environment.remove(QStringLiteral("LKBX_PASSWORD"));
        prompted.terminal = terminal.secondaryName();
        QByteArray seen;
        prompted.whileRunning = [&](qint64) {
            AnswerPrompts(terminal, {"Password: ", "Confirm password: "}, {"typed-pw\n", same ? "typed-pw\n" : "other\n"}, seen);
        };
        const LkbxResult result = RunLkbx({QStringLiteral("create"), QStringLiteral("t.lkbx")}, prompted);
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
    environment.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("typed-pw"));
    EXPECT_EQ(RunLkbx({QStringLiteral("info"), QStringLiteral("t.lkbx")}, environment).exitCode, 0);
}

TEST_F(LkbxTest, MkdirAndRenameFollowTheNameRules)
{
    create();
    const QString a = QStringLiteral("a.lkbx");
    for (const char *folder : {"Photos", "docs", "docs/2016.05", "docs/sub"})
        ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QLatin1String(folder)}).exitCode, 0) << folder;

    const struct {
        QStringList arguments;
        const char *message;
    } refusals[] = {
        {{QStringLiteral("mkdir"), a, QStringLiteral("photos")}, "already exists in /; enter a new folder name"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("docs/a:b")}, "cannot contain any of the following characters:\n\\ / : * ? \" < > |"},
        {{QStringLiteral("mkdir"), a, QStringLiteral("nowhere/x")}, "no \"nowhere\" in /"},
        {{QStringLiteral("mkdir"), a, QString(265, u'n')}, "longer than 264"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/2016.05"), QStringLiteral("2017")}, "cannot change the extension"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs/sub"), QStringLiteral("2016.05")}, "already exists in /docs"},
        {{QStringLiteral("rename"), a, QStringLiteral("docs"), QStringLiteral("x?")}, "cannot contain"},
        {{QStringLiteral("rename"), a, QStringLiteral("/"), QStringLiteral("root")}, "root cannot be renamed"},
    };
    const QByteArray before = readFile(a);
    for (const auto &r : refusals)
        EXPECT_TRUE(Failed(lkbx(r.arguments), 1, r.message)) << r.arguments.join(u' ').toStdString();
    EXPECT_EQ(readFile(a), before);

    ASSERT_EQ(lkbx({QStringLiteral("mkdir"), a, QStringLiteral("Photos2")}).exitCode, 0);
    ASSERT_EQ(lkbx({QStringLiteral("rename"), a, QStringLiteral("docs/2016.05"), QStringLiteral("may.05")}).exitCode, 0);
    // Only the letter case of A-Z differs: nothing is written.
    const QByteArray renamed = readFile(a);
    EXPECT_EQ(lkbx({QStringLiteral("rename"), a, QStringLiteral("docs"), QStringLiteral("DOCS")}).exitCode, 0);
    EXPECT_EQ(readFile(a), renamed);
    EXPECT_EQ(treeOf(a), (QStringList{QStringLiteral(" 0"), QStringLiteral("Photos 1"), QStringLiteral("docs 1"),
                                      QStringLiteral("docs/may.05 1"), QStringLiteral("docs/sub 1"),
                                      QStringLiteral("Photos2 1")}));
}

TEST_F(LkbxTest, DamagedArchivesExitWithTwoAndNameTheDamage)
{
    create();
    const QByteArray good = readFile(QStringLiteral("a.lkbx"));
    const struct {
        qint64 offset;
        QByteArray bytes;
        const char *message;
    } damages[] = {
        {16, littleEndian64(30000), "NodeCount"},
        {24, littleEndian64(1000), "NodeTablePosition"},
        {272 + 92, QByteArray("\x64\x02", 2), "TextLen"},
    };
    for (const auto &d : damages) {
        writeFile(QStringLiteral("a.lkbx"), good);
        patchFile(QStringLiteral("a.lkbx"), d.offset, d.bytes);
        EXPECT_TRUE(Failed(lkbx({QStringLiteral("ls"), QStringLiteral("a.lkbx")}), 2, d.message)) << d.message;
    }
    writeFile(QStringLiteral("a.lkbx"), good.left(100));
    EXPECT_TRUE(Failed(lkbx({QStringLiteral("info"), QStringLiteral("a.lkbx")}), 2, "not an archive"));
}

} // namespace
} // namespace arkelo::test

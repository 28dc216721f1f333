// lkbx compact and lkbx passwd: the archive written anew holds every item, opens with the
// right password only, and whatever is refused or fails leaves it byte for byte as it was.

#include "LkbxRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

namespace arkelo::test {
namespace {

const QString Archive = QStringLiteral("a.lkbx");
const QString Password = QStringLiteral("secret");
// The header's NodeCount, and the first item's kind and FileCRC32.
constexpr qint64 NodeCountAt = 16;
// The header takes 272 bytes and the root's record 680, so slot 1, which holds one.txt, starts at
// 952 and its kind lies at 956.
constexpr qint64 FirstItemKind = 272 + 680 + 4;
constexpr qint64 FirstItemCrc = 272 + 680 + 88;

// Each test starts from an archive under Password that holds one.txt and two.bin, followed by
// 200000 bytes that no record in use points at. The helpers run lkbx in the temporary directory
// and read or change the archive's raw bytes there.
class LkbxRewriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(lkbx({QStringLiteral("create"), Archive}).exitCode, 0);
        // dropped.bin is imported last and lies last, so dropping its record leaves its
        // content as unused space that only compaction gives back.
        for (const auto &[name, size] : {std::pair{"one.txt", 3000}, std::pair{"two.bin", 1100000}, std::pair{"dropped.bin", 200000}}) {
            const QString file = QString::fromLatin1(name);
            QByteArray bytes(size, '\0');
            // The pattern repeats after 251 bytes, which is no multiple of the block size, and the
            // file's size shifts its start. Blocks that were swapped or taken from another item
            // would therefore show up when the content is compared.
            for (int i = 0; i < size; ++i)
                bytes[i] = static_cast<char>((i * 7 + size) % 251);
            writeFile(file, bytes);
            ASSERT_EQ(lkbx({QStringLiteral("add"), Archive, file}).exitCode, 0);
        }
        // The count goes from 4 to 3: the root, one.txt and two.bin. The array is given its length
        // of 8 because the zeros would otherwise end it after the first byte.
        patchFile(NodeCountAt, QByteArray("\x03\0\0\0\0\0\0\0", 8));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    LkbxOptions options(const QString &password = Password) const
    {
        LkbxOptions options;
        options.workingDirectory = m_dir.path();
        options.environment.insert(QStringLiteral("LKBX_PASSWORD"), password);
        // A fixed locale keeps the runs independent of the tester's settings, as the tests compare
        // text from stderr.
        options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        return options;
    }

    LkbxResult lkbx(const QStringList &arguments, const QString &password = Password) const
    {
        return RunLkbx(arguments, options(password));
    }

    // Opening for writing alone empties an existing file first, so this also puts a saved archive
    // back over a longer one.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that can't be opened reads as empty.
    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void patchFile(qint64 offset, const QByteArray &bytes) const
    {
        QFile file(path(Archive));
        // ReadWrite keeps the existing content, where WriteOnly would cut the file to the patched
        // bytes.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(offset));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Every item that stays reads back as it was added, with `password` only.
    void expectItemsUnder(const QString &password) const
    {
        for (const char *name : {"one.txt", "two.bin"}) {
            const LkbxResult cat = lkbx({QStringLiteral("cat"), Archive, QLatin1String(name)}, password);
            EXPECT_EQ(cat.exitCode, 0) << name << ": " << cat.err.toStdString();
            // Compared inside EXPECT_TRUE, so that a mismatch doesn't print more than a megabyte
            // of binary data.
            EXPECT_TRUE(cat.out == readFile(QLatin1String(name))) << name;
        }
        EXPECT_EQ(lkbx({QStringLiteral("verify"), Archive}, password).exitCode, 0);
        const LkbxResult listed = lkbx({QStringLiteral("ls"), Archive}, password);
        EXPECT_FALSE(listed.out.contains("dropped.bin"));
    }

    QTemporaryDir m_dir;
};

::testing::AssertionResult Failed(const LkbxResult &result, int status, const char *message)
{
    // Both the status and the text must match, since several different refusals share one exit
    // status.
    if (result.exitCode == status && result.err.contains(message))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit " << result.exitCode << " (expected " << status << "), stderr: "
                                         << result.err.toStdString() << " (expected to contain \"" << message << "\")";
}

TEST_F(LkbxRewriteTest, CompactGivesBackTheUnusedSpaceAndKeepsEveryItem)
{
    const QByteArray before = readFile(Archive);
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "checked");
        // Each round needs the unused space back, as the round before has already removed it.
        writeFile(Archive, before);
        QStringList arguments{QStringLiteral("compact"), Archive};
        if (fast)
            arguments << QStringLiteral("--fast");
        const LkbxResult compacted = lkbx(arguments);
        ASSERT_EQ(compacted.exitCode, 0) << compacted.err.toStdString();
        // 200000 / 1024 is 195.3, reported rounded up. 200000 is also a multiple of 16, so the
        // dropped content had no padding and the file shrinks by exactly that number.
        EXPECT_TRUE(compacted.err.contains("196 KB given back")) << compacted.err.toStdString();
        EXPECT_EQ(QFileInfo(path(Archive)).size(), before.size() - 200000);
        expectItemsUnder(Password);
    }
}

TEST_F(LkbxRewriteTest, PasswdTakesTheNewPasswordFromItsSources)
{
    const QByteArray before = readFile(Archive);
    // The line break that ends the file is not part of the password: the archive must open with
    // from-file alone.
    writeFile(QStringLiteral("new-pw"), "from-file\n");
    struct Case {
        const char *source;
        QString newPassword;
        QStringList extra;
        bool fromEnvironment;
        bool fromTerminal;
    };
    const Case cases[] = {
        {"file", QStringLiteral("from-file"), {QStringLiteral("--new-password-file"), QStringLiteral("new-pw")}, false, false},
        {"environment", QStringLiteral("from-env-密"), {}, true, false},
        {"terminal", QStringLiteral("typed-pw"), {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        // Puts the archive back under the old password, which options() supplies for the next
        // change.
        writeFile(Archive, before);
        LkbxOptions run = options();
        if (c.fromEnvironment)
            run.environment.insert(QStringLiteral("LKBX_NEW_PASSWORD"), c.newPassword);
        // Declared outside the callback, which refers to both the terminal and the collected
        // output, so that they live until RunLkbx has returned.
        PseudoTerminal terminal;
        QByteArray seen;
        if (c.fromTerminal) {
            run.terminal = terminal.secondaryName();
            run.whileRunning = [&](qint64) {
                AnswerPrompts(terminal, {"New password (1 to 16 characters): ", "Confirm the new password: "},
                              {"typed-pw\n", "typed-pw\n"}, seen);
            };
        }
        const LkbxResult changed = RunLkbx(QStringList{QStringLiteral("passwd"), Archive} + c.extra, run);
        ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
        // The terminal must not echo what is typed at the prompts. In the other two cases nothing
        // is collected and this holds trivially.
        EXPECT_FALSE(seen.contains("typed-pw")) << seen.toStdString();
        expectItemsUnder(c.newPassword);
        // The old password must stop working, or the change would only have added a second one.
        EXPECT_TRUE(Failed(lkbx({QStringLiteral("ls"), Archive}), 2, "wrong password"));
    }
}

TEST_F(LkbxRewriteTest, RefusalsLeaveTheArchiveAsItWas)
{
    const QByteArray sound = readFile(Archive);
    // 17 characters, one more than the limit.
    writeFile(QStringLiteral("long-pw"), "seventeen-chars!!\n");
    // The literal is split because a hex escape takes in all the hex digits after it, and c and d
    // are such digits. The byte 0xFF never occurs in UTF-8.
    writeFile(QStringLiteral("bent-pw"), "ab\xff" "cd\n");
    // The expected status tells the kinds of failure apart: 1 for an unusable new password, 2 for
    // an archive that can't be opened with what was given, 3 for content that fails its check. In
    // the wrong password case the environment still holds the right one, so the password file must
    // take precedence over it.
    const struct Case {
        const char *name;
        QStringList arguments;
        qint64 damageAt;
        QByteArray damage;  // bytes of the archive replaced, when given
        int status;
        const char *message;
    } cases[] = {
        {"new password too long", {QStringLiteral("passwd"), Archive, QStringLiteral("--new-password-file"), QStringLiteral("long-pw")}, 0, {}, 1,
         "longer than 16 characters"},
        {"new password not UTF-8", {QStringLiteral("passwd"), Archive, QStringLiteral("--new-password-file"), QStringLiteral("bent-pw")}, 0, {}, 1,
         "not valid UTF-8"},
        {"no new password", {QStringLiteral("passwd"), Archive}, 0, {}, 1, "no new password"},
        {"wrong old password", {QStringLiteral("compact"), Archive, QStringLiteral("--password-file"), QStringLiteral("wrong-pw")}, 0, {}, 2,
         "wrong password"},
        {"damaged record", {QStringLiteral("compact"), Archive}, FirstItemKind, QByteArray("\x09", 1), 2, "damaged archive"},
        {"content that fails its CRC-32", {QStringLiteral("compact"), Archive}, FirstItemCrc, QByteArray("\x01\x02\x03\x04", 4), 3, "CRC-32"},
        {"content that fails its CRC-32, new password", {QStringLiteral("passwd"), Archive, QStringLiteral("--new-password-file"), QStringLiteral("new-pw")},
         FirstItemCrc, QByteArray("\x01\x02\x03\x04", 4), 3, "CRC-32"},
    };
    // The cases hold only the names of these files, so it is enough that they exist before the
    // loop runs.
    writeFile(QStringLiteral("new-pw"), "fine\n");
    writeFile(QStringLiteral("wrong-pw"), "nope\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(Archive, sound);
        if (!c.damage.isEmpty())
            patchFile(c.damageAt, c.damage);
        // Read after the damage is applied: a refused rewrite must keep the damaged bytes too, and
        // not repair or replace them.
        const QByteArray before = readFile(Archive);
        EXPECT_TRUE(Failed(lkbx(c.arguments), c.status, c.message));
        EXPECT_TRUE(readFile(Archive) == before);
    }
}

// A process killed at any moment of a password change leaves the archive under the old
// password or, once renamed, whole under the new one. Nothing else is left beside it but,
// from a kill between naming the new file and the rename, that hidden file, which the next
// rewrite removes.
TEST_F(LkbxRewriteTest, AKilledPasswdLeavesTheOldOrTheNewArchiveAndNothingElse)
{
    // Written before the listing is taken, so that the file belongs to the expected set. Each
    // round then only replaces its content.
    writeFile(QStringLiteral("new-pw"), "changed\n");
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    // A fixed seed gives the same sequence of delays on each run with the same standard library.
    // Where a kill lands still depends on the machine's speed.
    std::mt19937 random(20261218);
    int changed = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // The parity of changed tells which password the archive is under now: after 0 or 2
        // completed changes it is secret, after 1 or 3 it is changed. A round that was killed too
        // early leaves the count alone, and the next one tries the same change again.
        const QString password = changed % 2 ? QStringLiteral("changed") : Password;
        const QString next = changed % 2 ? Password : QStringLiteral("changed");
        writeFile(QStringLiteral("new-pw"), next.toUtf8() + '\n');
        LkbxOptions killed = options(password);
        const int delayMicroseconds = std::uniform_int_distribution<int>(0, 400000)(random);
        // SIGKILL can't be caught, so the process gets no chance to clean up. The delay of up to
        // 0.4 seconds is meant to land in different stages of the rewrite.
        killed.whileRunning = [&](qint64 pid) {
            QThread::usleep(static_cast<unsigned long>(delayMicroseconds));
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        };
        // The result is ignored, because the process may be killed or may finish first, and both
        // are valid.
        RunLkbx({QStringLiteral("passwd"), Archive, QStringLiteral("--new-password-file"), QStringLiteral("new-pw")}, killed);

        // Opening under the next password is the evidence that the rename took place; in that case
        // all items must read back under it, and otherwise under the old one.
        const bool renamed = lkbx({QStringLiteral("info"), Archive}, next).exitCode == 0;
        changed += renamed ? 1 : 0;
        expectItemsUnder(renamed ? next : password);
        QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Only the hidden file of an unfinished rewrite is tolerated here. Anything else beside
        // the archive fails the comparison with the first listing.
        left.removeIf([](const QString &name) { return name.startsWith(QStringLiteral(".a.lkbx.rewrite-")); });
        EXPECT_EQ(left, before);
    }
    // This rewrite runs to its end under whichever password is now in force, and so must remove
    // what the last kill may have left. The listing after it is compared without the filter.
    ASSERT_EQ(lkbx({QStringLiteral("compact"), Archive}, changed % 2 ? QStringLiteral("changed") : Password).exitCode, 0);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

} // namespace
} // namespace arkelo::test

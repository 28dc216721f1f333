// A rewrite is all or nothing: whatever call of the disk fails, and wherever a kill or a
// power loss stops it, the archive is the old one or, once the rewrite said it was done, the
// new one; a failure leaves no file behind, and what a kill leaves the next rewrite removes.

#include "FaultyDisk.h"
#include "RewriteFixture.h"

#include "core/archive/RewriteArchive.h"

#include <gtest/gtest.h>

#include <QFile>

namespace arkelo {
namespace {

using test::FaultyDisk;
using test::ReadFileBytes;
using test::WriteFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

struct Scenario {
    const char *name;
    bool newPassword;
    friend void PrintTo(const Scenario &scenario, std::ostream *os) { *os << scenario.name; }
};

class RewriteCrashTest : public ::testing::TestWithParam<Scenario> {
protected:
    QString archive() const { return m_dir.path(QStringLiteral("c.lkbx")); }
    ArchiveError rewrite() const
    {
        RewriteOptions options;
        if (GetParam().newPassword)
            options.newKeys = KeysOfPassword(QStringLiteral("another"));
        return RewriteArchive(MakeArchiveRef(archive(), Password), options).error;
    }

    test::TempDir m_dir;
    test::RewriteFixture m_fixture{archive()};
};

TEST_P(RewriteCrashTest, EveryFailedCallKillAndPowerLossLeavesTheOldOrTheNewArchive)
{
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    int calls = 0;
    {
        FaultyDisk disk;
        ASSERT_TRUE(rewrite().ok());
        calls = disk.calls();
        // What a rewrite reports as done has reached the disk.
        disk.losePower(1);
    }
    const std::vector<uint8_t> after = ReadFileBytes(archive());
    ASSERT_NE(after, before);
    ASSERT_GT(calls, 5);

    struct Case {
        FaultyDisk::Fault fault;
        int error;
        int powerLossSeeds;
    };
    const Case cases[] = {{FaultyDisk::Fault::Fail, ENOSPC, 0}, {FaultyDisk::Fault::Fail, EIO, 0},
                          {FaultyDisk::Fault::Stop, EIO, 0}, {FaultyDisk::Fault::Stop, EIO, 2}};
    for (const Case &c : cases) {
        for (int call = 0; call < calls; ++call) {
            for (int seed = 0; seed <= c.powerLossSeeds; ++seed) {
                SCOPED_TRACE(testing::Message() << "fault " << int(c.fault) << " errno " << c.error << " at call " << call
                                                << " power-loss seed " << seed);
                WriteFileBytes(archive(), before);
                bool reportedDone = false;
                {
                    FaultyDisk disk;
                    disk.arm(c.fault, call, c.error);
                    reportedDone = rewrite().ok();
                    if (seed > 0)
                        disk.losePower(static_cast<uint32_t>(seed));
                }
                const std::vector<uint8_t> found = ReadFileBytes(archive());
                if (reportedDone) {
                    EXPECT_TRUE(found == after) << "a rewrite reported as done did not stand";
                } else {
                    EXPECT_TRUE(found == before || found == after) << "neither the old nor the new archive";
                }
                if (c.fault == FaultyDisk::Fault::Fail) {
                    EXPECT_TRUE(test::RewriteLeftovers(archive()).isEmpty());
                }
            }
        }
    }
    // A kill's leftover goes with the next rewrite.
    WriteFileBytes(archive(), before);
    ASSERT_TRUE(rewrite().ok());
    EXPECT_TRUE(test::RewriteLeftovers(archive()).isEmpty()) << test::RewriteLeftovers(archive()).join(u' ').toStdString();
    EXPECT_EQ(ReadFileBytes(archive()), after);
}

const Scenario Scenarios[] = {{"Compact", false}, {"ChangePassword", true}};

INSTANTIATE_TEST_SUITE_P(Rewrites, RewriteCrashTest, ::testing::ValuesIn(Scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &param) { return std::string(param.param.name); });

} // namespace
} // namespace arkelo

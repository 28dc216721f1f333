/*
 * Checks how WithHugePageMalloc extends a list of glibc tunables: it appends the huge page setting
 * after a colon, unless the list already sets that one.
 */
#include "cli/MallocTunables.h"

#include <gtest/gtest.h>

namespace arkelo::cli {
namespace {

TEST(MallocTunables, HugePageAdviceJoinsTheCallersSettingsAndYieldsToTheirOwn)
{
    // The hugetlbx row rules out a prefix match: the longer name mustn't count as the caller's own
    // setting.
    const struct {
        QByteArray current;
        QByteArray expected;
    } cases[] = {
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", "glibc.malloc.check=3:glibc.malloc.hugetlb=2"},
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithHugePageMalloc(c.current), c.expected) << c.current.toStdString();
}

} // namespace
} // namespace arkelo::cli

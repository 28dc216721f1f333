// Gathered writes land byte for byte where they are aimed, however many parts they have.

#include "TestData.h"

#include "core/file/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <vector>

namespace arkelo {
namespace {

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in the string it is given, so the pattern has to
        // be a writable std::string, and m_dir takes it only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "arkelo-stream-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string path(const char *name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
};

TEST_F(FileStreamTest, WriteAtPlacesEveryPartInOrderWithoutMovingThePosition)
{
    // More parts than one system call takes, of uneven sizes, empty ones among them, and
    // written partly past the file's end.
    const std::vector<uint8_t> source = test::RandomBytes(3 * IOV_MAX * 7, 11);
    std::vector<std::span<const uint8_t>> parts;
    size_t taken = 0;
    for (size_t i = 0; taken < source.size(); ++i) {
        // Every fifth part is empty and the rest run from 1 to 13 bytes: i = 0 gives 0, i = 1
        // gives 2, i = 13 gives 1. The min cuts the last part to what is left.
        const size_t size = std::min(source.size() - taken, i % 5 == 0 ? size_t(0) : i % 13 + 1);
        parts.emplace_back(source.data() + taken, size);
        taken += size;
    }
    ASSERT_GT(parts.size(), size_t(IOV_MAX) * 2);

    const std::vector<uint8_t> before = test::RandomBytes(10000, 12);
    constexpr int64_t Offset = 5000;
    FileStream file(path("gathered.bin"), FileStream::Mode::Create);
    file.writeBuffer(before.data(), static_cast<int64_t>(before.size()));
    // A position that is neither the target offset nor the end, so a write that moved it would
    // show.
    file.setPosition(17);
    file.writeAt(Offset, parts);
    EXPECT_EQ(file.position(), 17);

    // The gathered write covers the old bytes from 5000 on and runs past 10000, so the file must
    // end where the source ends.
    std::vector<uint8_t> expected(before.begin(), before.begin() + Offset);
    expected.insert(expected.end(), source.begin(), source.end());
    ASSERT_EQ(file.size(), static_cast<int64_t>(expected.size()));
    std::vector<uint8_t> got(expected.size());
    ASSERT_EQ(file.readAt(0, got.data(), static_cast<int64_t>(got.size())), static_cast<int64_t>(got.size()));
    EXPECT_TRUE(got == expected);
}

} // namespace
} // namespace arkelo

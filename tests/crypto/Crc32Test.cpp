/*
 * Checks the CRC-32 implementations this CPU supports against fixed values and against the
 * portable one. Crc32 gives the finished checksum, while UpdateCrc32 carries a raw register from
 * call to call, so data can be fed in pieces. The selected path is shared state: the fixture sets
 * and restores it, and the comparison helper switches it for a moment in the middle of a test.
 */
#include "core/crypto/CpuPaths.h"
#include "core/crypto/UnitCrc32.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace arkelo {
namespace {

// Runs the body once per CRC-32 implementation this CPU supports, then restores the one
// that was active.
class Crc32Paths : public ::testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override
    {
        m_previous = ActiveCrc32Path();
        ASSERT_TRUE(SelectCrc32Path(GetParam()));
    }
    void TearDown() override { SelectCrc32Path(m_previous); }

    // Takes the register by value, so the caller's start value stays as it was. The path under
    // test is selected again before returning, or the rest of the caller's loop would compare
    // portable with itself.
    static uint32_t portableRegister(uint32_t crc, const uint8_t *data, size_t n)
    {
        SelectCrc32Path("portable");
        UpdateCrc32(data, static_cast<int64_t>(n), crc);
        SelectCrc32Path(GetParam());
        return crc;
    }

private:
    std::string_view m_previous;
};

TEST_P(Crc32Paths, CheckValues)
{
    constexpr std::string_view Check = "123456789";
    EXPECT_EQ(Crc32(Check.data(), static_cast<int64_t>(Check.size())), 0xCBF43926u);
    constexpr std::string_view Fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32(Fox.data(), static_cast<int64_t>(Fox.size())), 0x414FA339u);
    // One mebibyte of zeros, long enough for every folding loop.
    const std::vector<uint8_t> zeros(1 << 20);
    EXPECT_EQ(Crc32(zeros.data(), static_cast<int64_t>(zeros.size())), 0xA738EA1Cu);
}

TEST_P(Crc32Paths, CountOfZeroOrLessLeavesTheRegister)
{
    const uint8_t byte = 0x55;
    // Just one byte is readable here, so a negative count taken as a huge unsigned one would run
    // far past it.
    for (int64_t count : {0, -1, -1000}) {
        uint32_t crc = 0x12345678;
        UpdateCrc32(&byte, count, crc);
        EXPECT_EQ(crc, 0x12345678u);
    }
}

// Random lengths and start addresses, and a random register to start from.
TEST_P(Crc32Paths, MatchesPortableAtAnyLengthAndAlignment)
{
    std::mt19937 random(77);
    // The 200 spare bytes cover the worst case: the longest length is 77 over the mebibyte and the
    // largest offset is 63, together 140.
    const auto data = test::RandomBytes(random, (1 << 20) + 200);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 600; ++n)
        lengths.push_back(n);
    for (int i = 0; i < 300; ++i)
        lengths.push_back(random() % 5000);
    for (size_t n : {size_t{1048560}, size_t{1 << 20}, size_t{(1 << 20) + 77}})
        lengths.push_back(n);

    for (size_t n : lengths) {
        const size_t offset = random() % 64;
        const uint32_t start = static_cast<uint32_t>(random());
        uint32_t crc = start;
        UpdateCrc32(data.data() + offset, static_cast<int64_t>(n), crc);
        ASSERT_EQ(crc, portableRegister(start, data.data() + offset, n)) << n << " bytes at offset " << offset;
    }
}

TEST_P(Crc32Paths, ChunkedEqualsWhole)
{
    std::mt19937 random(5);
    const auto data = test::RandomBytes(random, 300000);
    const uint32_t whole = Crc32(data.data(), static_cast<int64_t>(data.size()));
    for (int round = 0; round < 20; ++round) {
        // The raw register starts as all ones and is inverted at the end, which is what makes it
        // comparable with Crc32.
        uint32_t crc = 0xFFFFFFFFu;
        size_t done = 0;
        while (done < data.size()) {
            // A piece can be 0 bytes long, so empty updates in mid-stream are covered too. The
            // first ten rounds take at most 99 bytes at a time, the others up to 69,999.
            const size_t piece = std::min<size_t>(data.size() - done, random() % (round < 10 ? 100 : 70000));
            UpdateCrc32(data.data() + done, static_cast<int64_t>(piece), crc);
            done += piece;
        }
        EXPECT_EQ(~crc, whole) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Supported, Crc32Paths, ::testing::ValuesIn(SupportedCrc32Paths()),
                         [](const auto &paramInfo) { return std::string(paramInfo.param); });

} // namespace
} // namespace arkelo

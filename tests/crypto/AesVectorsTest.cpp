/*
 * Checks the AES block functions on the implementations this CPU supports, against vector files,
 * against the portable path and, for long runs, against a run on one core. The selected path is
 * state outside the fixture, so SetUp chooses it before the body runs and TearDown puts the old
 * one back. Expected bytes come from a file or a reference run, and decryption must then lead back
 * to the plaintext. The key length test at the end stands apart and selects no path.
 */
#include "core/crypto/AES.h"
#include "core/crypto/CipherOnCores.h"
#include "core/crypto/CpuPaths.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace arkelo {
namespace {

using test::FromHex;
using test::ToHex;

// Runs the body once per block implementation this CPU supports, then restores the one
// that was active.
class AesPaths : public ::testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override
    {
        // Read before the selection below, or TearDown would restore the path under test instead
        // of the earlier one.
        m_previous = ActiveAesPath();
        ASSERT_TRUE(SelectAesPath(GetParam()));
    }
    void TearDown() override { SelectAesPath(m_previous); }

private:
    // A view owns no characters, so the name it points to has to stay alive until TearDown.
    std::string_view m_previous;
};

// ASSERT_FALSE returns from this helper alone, so the caller still goes on to the next file. A
// file without records fails instead of passing with nothing checked.
void checkVectorFile(const std::string &file)
{
    const auto records = test::ReadVectorFile(file);
    ASSERT_FALSE(records.empty()) << file;
    for (const auto &record : records) {
        SCOPED_TRACE(file + ":" + std::to_string(record.line));
        const auto key = FromHex(record.fields.at("KEY"));
        const auto plain = FromHex(record.fields.at("PLAINTEXT"));
        const auto cipher = FromHex(record.fields.at("CIPHERTEXT"));
        std::vector<uint8_t> out(plain.size());
        EncryptBlocksEcb(ExpandAesEncryptKey(key), plain.data(), out.data(), plain.size() / 16);
        EXPECT_EQ(ToHex(out), ToHex(cipher));
        // Starts from the file's ciphertext, not from the result above, so a wrong encryption
        // cannot spoil this check. The buffer is reused, so a record's ciphertext must not be
        // longer than its plaintext.
        DecryptBlocksEcb(ExpandAesDecryptKey(key), cipher.data(), out.data(), cipher.size() / 16);
        EXPECT_EQ(ToHex(out), ToHex(plain));
    }
}

TEST_P(AesPaths, KnownAnswerVectors)
{
    for (const char *file : {"fips197_appendix_c.txt", "aesavs_gfsbox.txt", "aesavs_keysbox.txt",
                             "aesavs_vartxt.txt", "aesavs_varkey.txt"})
        checkVectorFile(file);
}

// Every block count from 1 to 40 reaches each tail of the unrolled loops (groups of 32, 16,
// 8, 4, 2, 1 blocks and the masked rest). Inputs start at odd addresses, outputs are
// checked against the portable path, and the bytes right after the output must survive.
TEST_P(AesPaths, MatchesPortableOnEveryBlockCount)
{
    std::mt19937 random(20240601);
    auto bytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto &b : v)
            b = static_cast<uint8_t>(random());
        return v;
    };
    constexpr size_t Guard = 64;
    for (size_t keyLength : {16, 24, 32}) {
        const auto key = bytes(keyLength);
        // The encrypt schedule is expanded once and then used by both the portable path and the
        // one under test, so its layout has to suit both.
        const auto encryptSchedule = ExpandAesEncryptKey(key);
        const auto decryptSchedule = ExpandAesDecryptKey(key);
        for (size_t blocks = 1; blocks <= 40; ++blocks) {
            SCOPED_TRACE("key " + std::to_string(keyLength) + " bytes, " + std::to_string(blocks) + " blocks");
            const size_t n = blocks * 16;
            // Runs through 0 to 15: 1 block starts 1 byte in, 15 blocks start 15 bytes in, and 16
            // blocks start at the front of the buffer again.
            const size_t offset = blocks % 16;
            const auto buffer = bytes(n + offset);
            const uint8_t *plain = buffer.data() + offset;

            ASSERT_TRUE(SelectAesPath("portable"));
            std::vector<uint8_t> expected(n);
            EncryptBlocksEcb(encryptSchedule, plain, expected.data(), blocks);
            ASSERT_TRUE(SelectAesPath(GetParam()));

            // The filler is not zero, so a tail that stores zeros past the end shows up as well.
            std::vector<uint8_t> out(n + Guard, 0xA5);
            EncryptBlocksEcb(encryptSchedule, plain, out.data(), blocks);
            EXPECT_EQ(ToHex(out.data(), n), ToHex(expected));
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + n, out.end()), std::vector<uint8_t>(Guard, 0xA5));

            // Source and target are the same buffer here, which also covers decryption in place.
            // The guard is compared again afterwards because this call could overrun by itself.
            DecryptBlocksEcb(decryptSchedule, out.data(), out.data(), blocks);
            EXPECT_EQ(ToHex(out.data(), n), ToHex(plain, n));
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + n, out.end()), std::vector<uint8_t>(Guard, 0xA5));
        }
    }
}

// Long runs are split in parts of 4,096 blocks over the cores; counts around the part
// boundaries, a whole content chunk, in place and not, and several callers at once must give
// exactly the bytes of one core.
TEST_P(AesPaths, OnCoresMatchesOneCore)
{
    // hardware_concurrency may return 0 when the count is unknown; the expectation is then
    // skipped, as it is on a single core.
    if (std::thread::hardware_concurrency() > 1 && (GetParam().starts_with("aesni") || GetParam() == "portable")) {
        EXPECT_GT(CipherThreads(), 1) << "a path without vector AES is spread over the cores";
    }
    std::mt19937 random(20261218);
    std::vector<uint8_t> key(32);
    for (auto &b : key)
        b = static_cast<uint8_t>(random());
    const auto encryptSchedule = ExpandAesEncryptKey(key);
    const auto decryptSchedule = ExpandAesDecryptKey(key);
    // Runs on several threads at once further down, so the generator and buffers are local and the
    // captured schedules are only read.
    auto check = [&](size_t blocks, uint32_t seed) {
        SCOPED_TRACE(std::to_string(blocks) + " blocks");
        std::mt19937 fill(seed);
        std::vector<uint8_t> plain(blocks * 16);
        for (auto &b : plain)
            b = static_cast<uint8_t>(fill());
        std::vector<uint8_t> expected(plain.size());
        EncryptBlocksEcb(encryptSchedule, plain.data(), expected.data(), blocks);

        std::vector<uint8_t> out(plain.size());
        EncryptBlocksOnCores(encryptSchedule, plain.data(), out.data(), blocks);
        EXPECT_EQ(out, expected);
        DecryptBlocksOnCores(decryptSchedule, out.data(), out.data(), blocks);
        EXPECT_EQ(out, plain);
    };
    // 8192 is two full parts, with one block less and one more beside it; 3 * 4096 + 5 leaves a
    // last part of 5 blocks. 65535 blocks are 1,048,560 bytes.
    const std::vector<size_t> counts = GetParam() == "portable"
                                           ? std::vector<size_t>{1, 8191, 8192, 8193, 3 * 4096 + 5}
                                           : std::vector<size_t>{1, 8191, 8192, 8193, 3 * 4096 + 5, 65535};
    for (size_t blocks : counts)
        check(blocks, static_cast<uint32_t>(blocks));

    std::vector<std::thread> callers;
    for (uint32_t caller = 0; caller < 4; ++caller)
        callers.emplace_back([&, caller] { check(5 * 4096 + caller, caller); });
    // The threads hold references to the lambda and through it to the schedules, so they must end
    // before this scope does, and before TearDown changes the path.
    for (std::thread &t : callers)
        t.join();
}

INSTANTIATE_TEST_SUITE_P(Supported, AesPaths, ::testing::ValuesIn(SupportedAesPaths()),
                         [](const auto &paramInfo) { return std::string(paramInfo.param); });

TEST(AesKeySchedule, RejectsOtherKeyLengths)
{
    // 20 bytes lie between two valid lengths and are a multiple of four, so a mere range or
    // word-size check would let them through.
    const std::vector<uint8_t> key(20);
    EXPECT_THROW(ExpandAesEncryptKey(key), std::invalid_argument);
    EXPECT_THROW(ExpandAesDecryptKey(key), std::invalid_argument);
}

} // namespace
} // namespace arkelo

#include "core/crypto/AES.h"
#include "core/crypto/CpuPaths.h"

#include "TestData.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::FromHex;
using test::ToHex;

// Runs the body once per block implementation this CPU supports.
class AesPaths : public ::testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override { ASSERT_TRUE(SelectAesPath(GetParam())); }
    void TearDown() override { SelectAesPath(SupportedAesPaths().front()); }
};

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
        DecryptBlocksEcb(ExpandAesDecryptKey(key), cipher.data(), out.data(), cipher.size() / 16);
        EXPECT_EQ(ToHex(out), ToHex(plain));
    }
}

TEST_P(AesPaths, Fips197AppendixC)
{
    checkVectorFile("fips197_appendix_c.txt");
}

INSTANTIATE_TEST_SUITE_P(Supported, AesPaths, ::testing::ValuesIn(SupportedAesPaths()),
                         [](const auto &paramInfo) { return std::string(paramInfo.param); });

} // namespace
} // namespace arkelo

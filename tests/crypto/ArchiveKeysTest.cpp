// The keys made once from a password give the bytes the password itself gives, and live in
// memory that stays out of core dumps.

#include "core/crypto/ArchiveKeys.h"

#include "core/crypto/KeyRules.h"
#include "core/crypto/PasswordDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace arkelo {
namespace {

// The block comes by value, so it is encrypted in place without touching the caller's copy. Bytes
// after the last whole block of 16 would come back unencrypted.
std::vector<uint8_t> encryptWith(const TAESEncryptSchedule &schedule, std::vector<uint8_t> block)
{
    EncryptBlocksEcb(schedule, block.data(), block.data(), block.size() / 16);
    return block;
}

// Expands the raw key afresh, which gives the tests something to hold the stored schedules
// against. The length of the span decides the AES key size.
std::vector<uint8_t> encryptWith(std::span<const uint8_t> key, std::vector<uint8_t> block)
{
    return encryptWith(ExpandAesEncryptKey(key), std::move(block));
}

TEST(ArchiveKeys, EveryKeyIsTheOneItsRuleGives)
{
    const std::vector<uint8_t> plain(32, 0x5a);
    for (const std::u16string password : {u"a", u"abc", u"密码", u"0123456789abcdef"}) {
        const auto keys = ArchiveKeys::FromPassword(password);
        const TAESKey128 name = MakeNameKey(password);
        const TAESKey256 picture = MakePictureKey(password);
        const TAESKey256 content = MakeContentKey(password);
        EXPECT_EQ(encryptWith(keys->nameEncrypt(), plain), encryptWith(name, plain));
        EXPECT_EQ(encryptWith(keys->pictureEncrypt(), plain), encryptWith(picture, plain));
        EXPECT_EQ(encryptWith(keys->contentEncrypt(), plain), encryptWith(content, plain));

        // The encrypt schedules have just been matched to their rules, so getting the plaintext
        // back shows that each decrypt schedule belongs to the same key.
        std::vector<uint8_t> back = encryptWith(keys->contentEncrypt(), plain);
        DecryptBlocksEcb(keys->contentDecrypt(), back.data(), back.data(), back.size() / 16);
        EXPECT_EQ(back, plain);
        back = encryptWith(keys->nameEncrypt(), plain);
        DecryptBlocksEcb(keys->nameDecrypt(), back.data(), back.data(), back.size() / 16);
        EXPECT_EQ(back, plain);
        back = encryptWith(keys->pictureEncrypt(), plain);
        DecryptBlocksEcb(keys->pictureDecrypt(), back.data(), back.data(), back.size() / 16);
        EXPECT_EQ(back, plain);

        EXPECT_EQ(std::string(keys->digest().begin(), keys->digest().end()), MakePasswordDigest(password));
    }
}

// The kernel lists the mapping that holds the keys with the "dd" (do not dump) flag.
TEST(ArchiveKeys, AreLeftOutOfCoreDumps)
{
    const auto keys = ArchiveKeys::FromPassword(u"secret");
    const auto address = reinterpret_cast<uintptr_t>(keys.get());
    std::ifstream maps("/proc/self/smaps");
    if (!maps)
        GTEST_SKIP() << "no /proc/self/smaps on this system";
    std::string line;
    bool inside = false;
    bool found = false;
    while (std::getline(maps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        // Tells a mapping's header, such as "7f00-7f10 rw-p", from the attribute lines below it.
        // "AnonHugePages" also starts with a hex digit, but an "n" follows where the dash should
        // be.
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            // The end address is exclusive. The next header sets this again, so the flags line is
            // matched to the right mapping.
            inside = from <= address && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) {
            found = true;
            EXPECT_NE(line.find(" dd"), std::string::npos) << line;
        }
    }
    // Without this the test would pass when no mapping matched or no flags line was listed.
    EXPECT_TRUE(found) << "no mapping holds the keys";
}

} // namespace
} // namespace arkelo

/*
 * Checks the sealing of stored state from its parts upwards: first AES-CMAC and counter mode
 * against published examples, then StateSeal, which is built from an archive's keys and a purpose.
 * Sealing uses a fresh nonce, so results are tested by opening them again rather than by fixed
 * bytes. Opening returns an optional, empty when the data was altered or belongs to other keys or
 * another purpose.
 */
#include "core/crypto/ArchiveKeys.h"
#include "core/crypto/StateSeal.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <set>

namespace arkelo {
namespace {

using test::FromHex;

// Makes a vector of the tag so that it compares directly with what FromHex returns.
std::vector<uint8_t> Bytes(const std::array<uint8_t, 16> &block)
{
    return {block.begin(), block.end()};
}

// RFC 4493's example key.
TAESEncryptSchedule RfcKey()
{
    return ExpandAesEncryptKey(FromHex("2b3f4c92420bce57e3989dce43c2c7c5"));
}

TEST(StateSeal, CmacMatchesThePublishedExamples)
{
    const std::string message = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    struct Case {
        size_t length;  // bytes of the message used
        const char *tag;
    };
    // Empty, one whole block, a partial last block, four whole blocks.
    const Case cases[] = {{0, "bb1d6929e95937287fa37d129b756746"},
                          {16, "070a16b46b4d4144f79bdd9dd04a287c"},
                          {40, "dfa66747de9ae63030ca32611497c827"},
                          {64, "51f0bebf7e3b9d92fc49741779363cfe"}};
    // The cases take prefixes of this one message. 40 bytes are two whole blocks and 8 bytes more,
    // which CMAC pads; 16 and 64 end on a whole block, which it handles with a different subkey.
    const std::vector<uint8_t> all = FromHex(message);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Bytes(AesCmac(RfcKey(), std::span(all).first(c.length))), FromHex(c.tag));
    }
}

TEST(StateSeal, CounterModeMatchesThePublishedExampleAndCarriesAcrossBytes)
{
    std::array<uint8_t, 16> counter{};
    const std::vector<uint8_t> start = FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    std::copy(start.begin(), start.end(), counter.begin());
    std::vector<uint8_t> data = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    // Works in place. The first counter ends in feff and the second in ff00, so this example
    // already carries by one byte.
    AesCtr(RfcKey(), counter, data);
    EXPECT_EQ(data, FromHex("874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"));

    // A counter whose low bytes are all ones carries into the bytes above them.
    std::array<uint8_t, 16> carrying{};
    // Adding one to this counter clears bytes 8 to 15 and sets byte 7 to 1, which is the other
    // counter below. Zero plaintext leaves the bare keystream, so the second block here must equal
    // the first block there.
    std::fill(carrying.begin() + 8, carrying.end(), 0xff);
    std::array<uint8_t, 16> carried{};
    carried[7] = 1;
    std::vector<uint8_t> two(32, 0);
    std::vector<uint8_t> second(16, 0);
    AesCtr(RfcKey(), carrying, two);
    AesCtr(RfcKey(), carried, second);
    EXPECT_EQ(std::vector<uint8_t>(two.begin() + 16, two.end()), second);
}

TEST(StateSeal, SealedStateOpensOnlyUnalteredUnderItsOwnKeys)
{
    const auto keys = ArchiveKeys::FromPassword(u"secret");
    // Differs from the first password just in the case of its last letter.
    const auto otherKeys = ArchiveKeys::FromPassword(u"secreT");
    const StateSeal seal(*keys, "positions");
    const std::vector<uint8_t> plain = FromHex("00112233445566778899aabbccddeeff0102030405");

    const std::vector<uint8_t> sealed = seal.Seal(plain);
    EXPECT_EQ(seal.Open(sealed), plain);
    EXPECT_EQ(StateSeal(*keys, "positions").Open(sealed), plain) << "found again from the keys";
    EXPECT_NE(seal.Seal(plain), sealed) << "a fresh nonce each time";
    // An empty state opens as an empty vector, which is not the same as the empty optional of a
    // refusal.
    EXPECT_EQ(seal.Open(seal.Seal({})), std::vector<uint8_t>{});
    // The plaintext appears nowhere in what is stored.
    EXPECT_EQ(std::search(sealed.begin(), sealed.end(), plain.begin() + 4, plain.end()), sealed.end());

    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const StateSeal *by;
    };
    std::vector<uint8_t> flipped = sealed;
    // Relies on the stored layout: index 20 has to lie in the ciphertext and the last byte in the
    // tag. If the layout changes, these positions must follow.
    flipped[20] ^= 1;
    std::vector<uint8_t> tagFlipped = sealed;
    tagFlipped.back() ^= 0x80;
    const StateSeal otherArchive(*otherKeys, "positions");
    const StateSeal otherPurpose(*keys, "other");
    const Case refused[] = {
        {"a bit of the ciphertext", flipped, &seal},
        {"a bit of the tag", tagFlipped, &seal},
        {"cut short", std::vector<uint8_t>(sealed.begin(), sealed.end() - 1), &seal},
        {"shorter than nonce and tag", std::vector<uint8_t>(sealed.begin(), sealed.begin() + 31), &seal},
        {"another archive's keys", sealed, &otherArchive},
        {"another purpose", sealed, &otherPurpose},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.by->Open(c.bytes).has_value());
    }

    // Keys and purpose both enter the name, so states of different archives or purposes get
    // different files.
    const std::set<std::string> names{seal.FileName(), otherArchive.FileName(), otherPurpose.FileName()};
    EXPECT_EQ(names.size(), 3u);
    // A seal built anew must arrive at the same name, so nothing random such as the nonce may go
    // into it.
    EXPECT_EQ(seal.FileName(), StateSeal(*keys, "positions").FileName());
    EXPECT_EQ(seal.FileName().size(), 32u);
    EXPECT_EQ(seal.FileName().find_first_not_of("0123456789abcdef"), std::string::npos);
}

} // namespace
} // namespace arkelo

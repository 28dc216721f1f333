/*
 * Checks AES in ECB mode on three levels that build on each other. The block functions work on
 * whole 16-byte blocks in memory, and the stream functions carry them from a source to a dest
 * stream with padding, counts and positions. The sized blob puts a length in front of the
 * ciphertext and takes its key from a password, so that decryption can drop the padding again.
 * Expected ciphertext comes from the block functions, so these tests show that the levels agree,
 * not that the cipher itself is right. The failure tests fix what dest holds and where the streams
 * stand afterwards.
 */
#include "core/crypto/AES.h"
#include "core/crypto/KeyRules.h"

#include "TestData.h"
#include "TestStreams.h"

#include <gtest/gtest.h>

#include <numeric>

namespace arkelo {
namespace {

using test::ToHex;

const TAESKey128 Key128 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Starting at 1 keeps short data distinct from the zero padding. Longer data wraps from 255 to 0.
std::vector<uint8_t> counting(size_t n, uint8_t first = 1)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The block layer over `plain` zero-padded to whole blocks: what the stream layer must write.
std::vector<uint8_t> ecbOfPadded(std::span<const uint8_t> key, std::vector<uint8_t> plain)
{
    // Rounds up to a multiple of 16: 17 bytes become 32, while 0 and 16 stay as they are, so whole
    // blocks get no extra padding block.
    plain.resize((plain.size() + 15) / 16 * 16);
    EncryptBlocksEcb(ExpandAesEncryptKey(key), plain.data(), plain.data(), plain.size() / 16);
    return plain;
}

TEST(AesStream, EncryptPadsTheLastBlockAndDecryptKeepsThePadding)
{
    for (size_t n : {0, 1, 15, 16, 17, 33, 16 * 1024 + 5}) {
        SCOPED_TRACE(std::to_string(n) + " bytes");
        const auto plain = counting(n);
        MemoryStream source(plain);
        MemoryStream encrypted;
        EncryptStreamEcb(source, 0, Key128, encrypted);
        EXPECT_EQ(encrypted.size(), static_cast<int64_t>((n + 15) / 16 * 16));
        EXPECT_EQ(ToHex(encrypted.bytes()), ToHex(ecbOfPadded(Key128, plain)));

        MemoryStream decrypted;
        // The encrypted stream still stands at its end after being written. A count of 0 rewinds
        // it, so no setPosition is needed.
        DecryptStreamEcb(encrypted, 0, Key128, decrypted);
        auto padded = plain;
        // ECB output carries no length, so the decrypted bytes are the plaintext followed by the
        // padding zeros, 32 bytes for a 17-byte input.
        padded.resize(encrypted.bytes().size());
        EXPECT_EQ(ToHex(decrypted.bytes()), ToHex(padded));
    }
}

TEST(AesStream, AllKeySizesAndBothLayersAgree)
{
    const auto plain = counting(40);
    // The stream functions accept either a key or an expanded schedule, and both forms must give
    // the same bytes. The source can be used twice because a count of 0 rewinds it.
    const auto check = [&](const auto &key) {
        MemoryStream source(plain), byKey, bySchedule;
        EncryptStreamEcb(source, 0, key, byKey);
        EncryptStreamEcb(source, 0, ExpandAesEncryptKey(key), bySchedule);
        EXPECT_EQ(ToHex(byKey.bytes()), ToHex(ecbOfPadded(key, plain)));
        EXPECT_EQ(byKey.bytes(), bySchedule.bytes());

        MemoryStream back1, back2;
        DecryptStreamEcb(byKey, 0, key, back1);
        DecryptStreamEcb(byKey, 0, ExpandAesDecryptKey(key), back2);
        // Only the first 40 of the 48 decrypted bytes are plaintext, the rest is padding.
        EXPECT_EQ(ToHex(back1.bytes().data(), 40), ToHex(plain));
        EXPECT_EQ(back1.bytes(), back2.bytes());
    };
    check(Key128);
    TAESKey192 key192{};
    std::iota(key192.begin(), key192.end(), uint8_t{7});
    check(key192);
    TAESKey256 key256{};
    std::iota(key256.begin(), key256.end(), uint8_t{9});
    check(key256);
}

// Memory-backed streams are worked on in place; any other stream goes through a buffer.
// Both must give the same bytes and leave the same positions.
TEST(AesStream, InPlaceAndBufferedPathsAgree)
{
    for (size_t n : {16, 17, 48, 16 * 1024 + 5, 100000}) {
        SCOPED_TRACE(std::to_string(n) + " bytes");
        const auto plain = counting(n);
        const size_t out = (n + 15) / 16 * 16;
        const auto expected = ecbOfPadded(Key128, plain);

        MemoryStream memorySource(plain), memoryDest;
        EncryptStreamEcb(memorySource, 0, Key128, memoryDest);
        EXPECT_EQ(memoryDest.bytes(), expected);
        EXPECT_EQ(memorySource.position(), static_cast<int64_t>(n));
        EXPECT_EQ(memoryDest.position(), static_cast<int64_t>(out));

        // Seven spare bytes make the end of the output differ from the end of the span, so the
        // position check can tell the two apart.
        std::vector<uint8_t> spanOut(out + 7, 0);
        SpanStream spanSource(plain.data(), static_cast<int64_t>(n)), spanDest(spanOut.data(), static_cast<int64_t>(spanOut.size()));
        EncryptStreamEcb(spanSource, 0, Key128, spanDest);
        EXPECT_EQ(std::vector<uint8_t>(spanOut.begin(), spanOut.begin() + static_cast<ptrdiff_t>(out)), expected);
        EXPECT_EQ(spanDest.position(), static_cast<int64_t>(out));

        // LimitedStream isn't memory-backed as far as the stream layer can tell, so this pair
        // takes the buffered path.
        test::LimitedStream bufferedSource(plain), bufferedDest({});
        EncryptStreamEcb(bufferedSource, 0, Key128, bufferedDest);
        EXPECT_EQ(bufferedDest.bytes(), expected);
        EXPECT_EQ(bufferedSource.position(), static_cast<int64_t>(n));

        MemoryStream back;
        DecryptStreamEcb(memoryDest, 0, Key128, back);
        EXPECT_EQ(std::vector<uint8_t>(back.bytes().begin(), back.bytes().begin() + static_cast<ptrdiff_t>(n)), plain);
    }
}

// Two spans over one buffer: the same range is encrypted in place; partly overlapping
// ranges give what reading everything first would.
TEST(AesStream, SpansOverTheSameMemory)
{
    // Long enough that every path needs more than one group of blocks.
    constexpr size_t N = 4096;
    const auto plain = counting(N);
    const auto expected = ecbOfPadded(Key128, plain);
    // With a shift of 16, writing the first block covers the plaintext of the second before it is
    // read, unless the code allows for it. With 5, the overlap doesn't even fall on block borders.
    for (size_t shift : {0, 16, 5}) {
        SCOPED_TRACE("dest " + std::to_string(shift) + " bytes after the source");
        // The 32 extra bytes leave room for the largest shift, 16.
        std::vector<uint8_t> memory(N + 32, 0);
        std::copy(plain.begin(), plain.end(), memory.begin());
        SpanStream source(static_cast<const uint8_t *>(memory.data()), N);
        SpanStream dest(memory.data() + shift, N);
        EncryptStreamEcb(source, 0, Key128, dest);
        EXPECT_EQ(ToHex(memory.data() + shift, N), ToHex(expected));
    }
}

TEST(AesStream, CountRule)
{
    const auto plain = counting(40);
    const auto slice = [&](size_t from, size_t n) {
        return std::vector<uint8_t>(plain.begin() + static_cast<ptrdiff_t>(from), plain.begin() + static_cast<ptrdiff_t>(from + n));
    };
    struct Case {
        const char *what;
        int64_t position;
        uint32_t count;
        std::vector<uint8_t> processed;
    };
    // The third case starts at 10 of 40 bytes, so a count of 100 is cut to the remaining 30, which
    // are then padded to 32.
    const Case cases[] = {
        {"count 0 rewinds and takes everything", 10, 0, plain},
        {"count within what remains", 10, 5, slice(10, 5)},
        {"count beyond the end is cut", 10, 100, slice(10, 30)},
        {"count exactly what remains", 24, 16, slice(24, 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream source(plain);
        source.setPosition(c.position);
        MemoryStream dest;
        EncryptStreamEcb(source, c.count, Key128, dest);
        EXPECT_EQ(ToHex(dest.bytes()), ToHex(ecbOfPadded(Key128, c.processed)));
    }
}

TEST(AesStream, NothingToProcessLeavesDestUntouched)
{
    const std::vector<uint8_t> before = {'k', 'e', 'e', 'p'};
    // One position is the end of the 40 bytes and the other lies beyond it. The count of 7 isn't
    // 0, so nothing rewinds, and since it is cut to no bytes at all, decryption doesn't complain
    // about a partial block either.
    for (int64_t sourcePosition : {40, 55}) {
        for (bool decrypt : {false, true}) {
            MemoryStream source(counting(40));
            source.setPosition(sourcePosition);
            MemoryStream dest(before);
            dest.setPosition(2);
            if (decrypt)
                DecryptStreamEcb(source, 7, Key128, dest);
            else
                EncryptStreamEcb(source, 7, Key128, dest);
            EXPECT_EQ(dest.bytes(), before);
            EXPECT_EQ(dest.position(), 2);
        }
    }
    // An empty source has nothing to offer even after the rewind that a count of 0 brings.
    MemoryStream empty, dest(before);
    EncryptStreamEcb(empty, 0, Key128, dest);
    DecryptStreamEcb(empty, 0, Key128, dest);
    EXPECT_EQ(dest.bytes(), before);
}

TEST(AesStream, OutputGoesToTheDestPosition)
{
    MemoryStream source(counting(16));
    MemoryStream dest(std::vector<uint8_t>(20, 'x'));
    // Sixteen bytes written from 3 end at 19, inside the 20 existing ones, so the bytes at 2 and
    // 19 must keep their value and the size must not change.
    dest.setPosition(3);
    EncryptStreamEcb(source, 0, Key128, dest);
    ASSERT_EQ(dest.size(), 20);
    EXPECT_EQ(dest.position(), 19);
    EXPECT_EQ(ToHex(dest.bytes().data() + 3, 16), ToHex(ecbOfPadded(Key128, counting(16))));
    EXPECT_EQ(dest.bytes()[2], 'x');
    EXPECT_EQ(dest.bytes()[19], 'x');
}

TEST(AesStream, DecryptingAPartialBlockFailsBeforeReading)
{
    MemoryStream source(counting(24));
    MemoryStream dest;
    try {
        DecryptStreamEcb(source, 0, Key128, dest);
        FAIL() << "no exception";
    } catch (const EAESError &e) {
        EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
    }
    EXPECT_EQ(dest.size(), 0);
    EXPECT_EQ(source.position(), 0);

    // From 4 there are 20 bytes left, so 17 isn't cut and is refused for not being whole blocks.
    // Starting away from 0 would also reveal a rewind.
    source.setPosition(4);
    EXPECT_THROW(DecryptStreamEcb(source, 17, ExpandAesDecryptKey(Key128), dest), EAESError);
    EXPECT_EQ(source.position(), 4);
    EXPECT_EQ(dest.size(), 0);
}

TEST(AesStream, ShortSourceIsAReadErrorAndKeepsWholeBlocksWritten)
{
    const auto plain = counting(40);
    for (bool decrypt : {false, true}) {
        SCOPED_TRACE(decrypt ? "decrypt" : "encrypt");
        // The stream announces 40 bytes but fails after 20. Those hold one whole block, which is
        // written before the error, so dest ends up with 16 bytes.
        test::LimitedStream source(plain, 20);
        MemoryStream dest;
        try {
            if (decrypt)
                DecryptStreamEcb(source, 32, Key128, dest);
            else
                EncryptStreamEcb(source, 0, Key128, dest);
            FAIL() << "no exception";
        } catch (const EReadError &e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        ASSERT_EQ(dest.size(), 16);
        std::vector<uint8_t> block(plain.begin(), plain.begin() + 16);
        if (decrypt)
            DecryptBlocksEcb(ExpandAesDecryptKey(Key128), block.data(), block.data(), 1);
        else
            EncryptBlocksEcb(ExpandAesEncryptKey(Key128), block.data(), block.data(), 1);
        EXPECT_EQ(ToHex(dest.bytes()), ToHex(block));
    }
}

TEST(AesStream, ShortDestIsAWriteError)
{
    for (bool decrypt : {false, true}) {
        SCOPED_TRACE(decrypt ? "decrypt" : "encrypt");
        MemoryStream source(counting(48));
        // Both destinations have room for 40 of the 48 bytes, so the third block doesn't fit. The
        // span covers the in-place path and the limited stream the buffered one.
        test::LimitedStream dest({}, 0, 40);
        std::vector<uint8_t> room(40);
        SpanStream spanDest(room.data(), 40);
        try {
            if (decrypt)
                DecryptStreamEcb(source, 0, Key128, spanDest);
            else
                EncryptStreamEcb(source, 0, Key128, spanDest);
            FAIL() << "no exception";
        } catch (const EWriteError &) {
        }
        // The source can be used again after the failed first attempt, because a count of 0 starts
        // over from its beginning.
        try {
            if (decrypt)
                DecryptStreamEcb(source, 0, Key128, dest);
            else
                EncryptStreamEcb(source, 0, Key128, dest);
            FAIL() << "no exception";
        } catch (const EWriteError &e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
    }
}

// ---- sized blob ----

std::vector<uint8_t> encryptSized(const std::vector<uint8_t> &plain, const std::u16string &password, int selector)
{
    MemoryStream source(plain), dest;
    EncryptSizedStream(source, dest, password, selector);
    return dest.takeBytes();
}

std::vector<uint8_t> decryptSized(const std::vector<uint8_t> &blob, const std::u16string &password, int selector)
{
    MemoryStream source(blob), dest;
    DecryptSizedStream(source, dest, password, selector);
    return dest.takeBytes();
}

TEST(SizedBlob, LayoutAndRoundTripForEachSelector)
{
    const std::u16string password = u"s3cret密码";
    for (int selector : {0, 1, 2}) {
        // Selectors 0, 1 and 2 stand for keys of 16, 24 and 32 bytes.
        const int keyLength = 16 + 8 * selector;
        const auto key = MakeSizedBlobKey(password, keyLength);
        for (size_t n : {0, 1, 16, 17, 544}) {
            SCOPED_TRACE("selector " + std::to_string(selector) + ", " + std::to_string(n) + " bytes");
            const auto plain = counting(n, 0x30);
            const auto blob = encryptSized(plain, password, selector);
            // The size is the 8-byte prefix plus the padded ciphertext, so 17 bytes of plaintext
            // give 8 + 32 = 40.
            ASSERT_EQ(static_cast<int64_t>(blob.size()), SizedBlobSize(static_cast<int64_t>(n)));
            // The prefix is the plaintext length, lowest byte first: 544 is 0x220 and is stored as
            // 0x20, 0x02 and six zeros.
            std::vector<uint8_t> prefix(8);
            for (int i = 0; i < 8; ++i)
                prefix[i] = static_cast<uint8_t>(uint64_t(n) >> (8 * i));
            EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + 8), prefix);
            EXPECT_EQ(ToHex(blob.data() + 8, blob.size() - 8),
                      ToHex(ecbOfPadded(std::span(key.data(), static_cast<size_t>(keyLength)), plain)));
            // Unlike the plain stream functions, this returns exactly the plaintext, since the
            // stored length tells where the padding starts.
            EXPECT_EQ(decryptSized(blob, password, selector), plain);
        }
    }
}

TEST(SizedBlob, EncryptRewindsTheSourceAndWritesAtTheDestPosition)
{
    MemoryStream source(counting(5));
    // The source stands at its end, so without a rewind there would be nothing to encrypt.
    source.setPosition(5);
    MemoryStream dest(std::vector<uint8_t>(3, 'x'));
    dest.setPosition(3);
    EncryptSizedStream(source, dest, u"pw", 0);
    // The format holds nothing random, so the same plaintext, password and selector give the same
    // blob and the bytes can be compared directly.
    const auto alone = encryptSized(counting(5), u"pw", 0);
    ASSERT_EQ(dest.size(), static_cast<int64_t>(3 + alone.size()));
    EXPECT_EQ(std::vector<uint8_t>(dest.bytes().begin() + 3, dest.bytes().end()), alone);
}

TEST(SizedBlob, DecryptPlacesThePlaintextAtTheDestPositionAndCutsThere)
{
    const auto plain = counting(10, 0x61);
    MemoryStream source(encryptSized(plain, u"pw", 2));
    // Decryption has to rewind too: read from 9, the length prefix would be missed.
    source.setPosition(9);
    MemoryStream dest(std::vector<uint8_t>(40, 'x'));
    dest.setPosition(5);
    DecryptSizedStream(source, dest, u"pw", 2);
    // Ten bytes placed at 5 end at 15, and the rest of the old 40 bytes is cut off. The position
    // goes back to 5, so the caller can read the plaintext at once.
    EXPECT_EQ(dest.size(), 15);
    EXPECT_EQ(dest.position(), 5);
    EXPECT_EQ(std::vector<uint8_t>(dest.bytes().begin(), dest.bytes().begin() + 5), std::vector<uint8_t>(5, 'x'));
    EXPECT_EQ(std::vector<uint8_t>(dest.bytes().begin() + 5, dest.bytes().end()), plain);
}

TEST(SizedBlob, EmptyPlaintextIsThePrefixAlone)
{
    const auto blob = encryptSized({}, u"pw", 0);
    EXPECT_EQ(blob, std::vector<uint8_t>(8, 0));
    EXPECT_TRUE(decryptSized(blob, u"pw", 0).empty());
}

TEST(SizedBlob, RejectsUnknownSelectors)
{
    // 256 would turn into the valid selector 0 if it were narrowed to a byte before the check.
    for (int selector : {-1, 3, 256}) {
        MemoryStream source(counting(4)), dest;
        EXPECT_THROW(EncryptSizedStream(source, dest, u"pw", selector), std::invalid_argument);
        // The blob itself is valid, so the selector is the only thing that can be refused.
        MemoryStream blob(encryptSized(counting(4), u"pw", 0));
        EXPECT_THROW(DecryptSizedStream(blob, dest, u"pw", selector), std::invalid_argument);
        EXPECT_EQ(dest.size(), 0);
    }
}

TEST(SizedBlob, DamagedBlobsAreRefusedWithDestUntouched)
{
    const std::vector<uint8_t> before = {'k', 'e', 'e', 'p'};
    // Builds a blob whose prefix claims the given length, followed by cipherBytes zeros in place
    // of real ciphertext.
    auto lengthClaim = [](uint64_t length, size_t cipherBytes) {
        std::vector<uint8_t> blob(8 + cipherBytes);
        for (int i = 0; i < 8; ++i)
            blob[i] = static_cast<uint8_t>(length >> (8 * i));
        return blob;
    };
    struct Case {
        const char *what;
        std::vector<uint8_t> blob;
        bool readError;  // else EAESError
    };
    // A claim of 17 needs 32 bytes of ciphertext but only 16 are there. For the largest length,
    // adding 15 to round up would wrap to 14 and make the need look like 0, so the size check must
    // not overflow. In the last case 20 bytes are enough for 3, but they aren't whole blocks,
    // hence the other exception type.
    const Case cases[] = {
        {"empty", {}, true},
        {"shorter than the prefix", {1, 0, 0, 0, 0, 0, 0}, true},
        {"claims more plaintext than it carries", lengthClaim(17, 16), true},
        {"claims a huge plaintext", lengthClaim(~uint64_t{0}, 16), true},
        {"ciphertext not whole blocks", lengthClaim(3, 20), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream source(c.blob);
        MemoryStream dest(before);
        // A position other than the start or the end lets the check below notice any seek in dest.
        dest.setPosition(1);
        if (c.readError)
            EXPECT_THROW(DecryptSizedStream(source, dest, u"pw", 0), EReadError);
        else
            EXPECT_THROW(DecryptSizedStream(source, dest, u"pw", 0), EAESError);
        EXPECT_EQ(dest.bytes(), before);
        EXPECT_EQ(dest.position(), 1);
    }
}

} // namespace
} // namespace arkelo

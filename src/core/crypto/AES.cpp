#include "AES.h"

#include "KeyRules.h"
#include "aes_impl.h"
#include "aes_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace arkelo {
namespace {

using aes_detail::Sbox;

int roundsForKeyLength(size_t keyLength)
{
    switch (keyLength) {
    case 16: return 10;
    case 24: return 12;
    case 32: return 14;
    default: throw std::invalid_argument("AES key must be 16, 24 or 32 bytes, not " + std::to_string(keyLength));
    }
}

// Key words hold their bytes little-endian: byte 0 of the key is the low byte of word 0.
uint32_t subWord(uint32_t w)
{
    return uint32_t(Sbox[w & 255]) | uint32_t(Sbox[(w >> 8) & 255]) << 8 | uint32_t(Sbox[(w >> 16) & 255]) << 16
         | uint32_t(Sbox[w >> 24]) << 24;
}

// The FIPS-197 key expansion for keys of Nk words, into 4 * (Nk + 7) words. Fully unrolled,
// the words stay in registers and every `i % Nk` is a constant.
template <int Nk>
void expandKeyWords(const uint8_t *key, uint32_t *w)
{
    constexpr uint8_t Rcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};
    constexpr int TotalWords = 4 * (Nk + 7);
    for (int i = 0; i < Nk; ++i)
        w[i] = uint32_t(key[4 * i]) | uint32_t(key[4 * i + 1]) << 8 | uint32_t(key[4 * i + 2]) << 16
             | uint32_t(key[4 * i + 3]) << 24;
#pragma GCC unroll 60
    for (int i = Nk; i < TotalWords; ++i) {
        uint32_t t = w[i - 1];
        if (i % Nk == 0)
            t = subWord(std::rotr(t, 8)) ^ Rcon[i / Nk - 1];
        else if (Nk > 6 && i % Nk == 4)
            t = subWord(t);
        w[i] = w[i - Nk] ^ t;
    }
}

// Expands `key` into `w` (60 words of room); returns the number of rounds.
int expandKeyWords(std::span<const uint8_t> key, uint32_t *w)
{
    const int rounds = roundsForKeyLength(key.size());
    switch (rounds) {
    case 10: expandKeyWords<4>(key.data(), w); break;
    case 12: expandKeyWords<6>(key.data(), w); break;
    default: expandKeyWords<8>(key.data(), w); break;
    }
    return rounds;
}

// InvMixColumns of byte b in column position 0, as a big-endian column word. Td maps
// InvSbox[x] to exactly that for x's inverse image, so Td of Sbox[b] is the column of b.
constexpr std::array<uint32_t, 256> InvMix = [] {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = aes_detail::Td[Sbox[b]];
    return t;
}();

// InvMixColumns of one little-endian column word.
uint32_t invMixColumn(uint32_t w)
{
    const uint32_t mixed = InvMix[w & 255] ^ std::rotr(InvMix[(w >> 8) & 255], 8)
                         ^ std::rotr(InvMix[(w >> 16) & 255], 16) ^ std::rotr(InvMix[w >> 24], 24);
    return (mixed >> 24) | ((mixed >> 8) & 0xFF00) | ((mixed << 8) & 0xFF0000) | (mixed << 24);
}

// Round keys past the last round stay unset: nothing reads them.
void storeRoundKeys(const uint32_t *w, TAESExpandedKey &schedule)
{
    uint8_t *bytes = &schedule.roundKeys[0][0];
    for (int i = 0; i < 4 * (schedule.rounds + 1); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(w[i] >> (8 * b));
}

// Bytes the count rule selects, with the source positioned at the first of them.
int64_t bytesToProcess(Stream &source, uint32_t count)
{
    if (count == 0) {
        source.setPosition(0);
        return source.size();
    }
    return std::clamp<int64_t>(source.size() - source.position(), 0, count);
}

// Large enough to amortise the virtual calls, small enough for any stack.
constexpr int64_t StreamBufferSize = 16 * 1024;
constexpr size_t MaxLead = 16;

// `lead` (at most MaxLead bytes) goes out in front of the first output, in the same write,
// so that the sized blob's prefix costs no write (and no growth of a memory stream) of its own.
// Whole blocks straight from one memory-backed stream to another, with no copy through a
// buffer; returns the bytes done (0 when either stream cannot, or their memory partly
// overlaps, which the block layer does not allow).
template <typename Schedule, typename BlockFn>
int64_t processInMemory(Stream &source, int64_t n, const Schedule &schedule, Stream &dest, BlockFn blockFn)
{
    const int64_t whole = n / 16 * 16;
    if (whole == 0 || &source == &dest || !source.readableSpan(whole))
        return 0;
    // Only a stream that owns its memory grows here, and owned memory overlaps no other.
    uint8_t *const out = dest.writableSpan(whole);
    if (!out)
        return 0;
    const uint8_t *const in = source.readableSpan(whole);
    if (in != out && in < out + whole && out < in + whole)
        return 0;
    blockFn(schedule, in, out, static_cast<size_t>(whole / 16));
    source.setPosition(source.position() + whole);
    dest.setPosition(dest.position() + whole);
    return whole;
}

template <typename Schedule, typename BlockFn>
void processStream(Stream &source, int64_t n, const Schedule &schedule, Stream &dest, BlockFn blockFn,
                   std::span<const uint8_t> lead = {})
{
    if (lead.empty())
        n -= processInMemory(source, n, schedule, dest, blockFn);
    alignas(64) uint8_t storage[MaxLead + StreamBufferSize];
    uint8_t *const buffer = storage + MaxLead;
    int64_t leadSize = static_cast<int64_t>(lead.size());
    if (!lead.empty())
        std::memcpy(buffer - leadSize, lead.data(), lead.size());
    while (n > 0) {
        const int64_t want = std::min(n, StreamBufferSize);
        const int64_t got = source.read(buffer, want);
        const int64_t whole = got / 16 * 16;
        int64_t ready = whole;
        if (got == want && got > whole) {
            // The final remainder: zero-padded to a whole block.
            std::memset(buffer + got, 0, static_cast<size_t>(16 - (got - whole)));
            ready = whole + 16;
        }
        blockFn(schedule, buffer, buffer, static_cast<size_t>(ready / 16));
        if (dest.write(buffer - leadSize, leadSize + ready) != leadSize + ready)
            throw EWriteError();
        leadSize = 0;
        if (got < want)
            throw EReadError();
        n -= want;
    }
}

template <size_t N>
void encryptWithKey(Stream &source, uint32_t count, const std::array<uint8_t, N> &key, Stream &dest)
{
    const int64_t n = bytesToProcess(source, count);
    if (n == 0)
        return;
    const TAESEncryptSchedule schedule = ExpandAesEncryptKey(key);
    processStream(source, n, schedule, dest, EncryptBlocksEcb);
}

template <size_t N>
void decryptWithKey(Stream &source, uint32_t count, const std::array<uint8_t, N> &key, Stream &dest)
{
    const int64_t n = bytesToProcess(source, count);
    if (n % 16 != 0)
        throw EAESError();
    if (n == 0)
        return;
    const TAESDecryptSchedule schedule = ExpandAesDecryptKey(key);
    processStream(source, n, schedule, dest, DecryptBlocksEcb);
}

int keyLengthForSelector(int selector)
{
    switch (selector) {
    case 0: return 16;
    case 1: return 24;
    case 2: return 32;
    default: throw std::invalid_argument("AES key-size selector must be 0, 1 or 2, not " + std::to_string(selector));
    }
}

} // namespace

TAESEncryptSchedule ExpandAesEncryptKey(std::span<const uint8_t> keyBytes)
{
    TAESEncryptSchedule schedule;
    uint32_t w[60];
    const WipeOnExit wipeWords(w);
    schedule.rounds = expandKeyWords(keyBytes, w);
    storeRoundKeys(w, schedule);
    return schedule;
}

TAESDecryptSchedule ExpandAesDecryptKey(std::span<const uint8_t> keyBytes)
{
    TAESDecryptSchedule schedule;
    uint32_t w[60];
    const WipeOnExit wipeWords(w);
    schedule.rounds = expandKeyWords(keyBytes, w);
    for (int i = 4; i < 4 * schedule.rounds; ++i)
        w[i] = invMixColumn(w[i]);
    storeRoundKeys(w, schedule);
    return schedule;
}

void EncryptBlocksEcb(const TAESEncryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    aes_detail::ActiveAes().encrypt(schedule, in, out, blocks);
}

void DecryptBlocksEcb(const TAESDecryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    aes_detail::ActiveAes().decrypt(schedule, in, out, blocks);
}

void EncryptStreamEcb(Stream &source, uint32_t count, const TAESKey128 &key, Stream &dest) { encryptWithKey(source, count, key, dest); }
void EncryptStreamEcb(Stream &source, uint32_t count, const TAESKey192 &key, Stream &dest) { encryptWithKey(source, count, key, dest); }
void EncryptStreamEcb(Stream &source, uint32_t count, const TAESKey256 &key, Stream &dest) { encryptWithKey(source, count, key, dest); }

void EncryptStreamEcb(Stream &source, uint32_t count, const TAESEncryptSchedule &schedule, Stream &dest)
{
    if (const int64_t n = bytesToProcess(source, count); n > 0)
        processStream(source, n, schedule, dest, EncryptBlocksEcb);
}

void DecryptStreamEcb(Stream &source, uint32_t count, const TAESKey128 &key, Stream &dest) { decryptWithKey(source, count, key, dest); }
void DecryptStreamEcb(Stream &source, uint32_t count, const TAESKey192 &key, Stream &dest) { decryptWithKey(source, count, key, dest); }
void DecryptStreamEcb(Stream &source, uint32_t count, const TAESKey256 &key, Stream &dest) { decryptWithKey(source, count, key, dest); }

void DecryptStreamEcb(Stream &source, uint32_t count, const TAESDecryptSchedule &schedule, Stream &dest)
{
    const int64_t n = bytesToProcess(source, count);
    if (n % 16 != 0)
        throw EAESError();
    if (n > 0)
        processStream(source, n, schedule, dest, DecryptBlocksEcb);
}

void EncryptSizedStream(Stream &source, Stream &dest, const TAESEncryptSchedule &schedule)
{
    source.setPosition(0);
    const int64_t length = source.size();
    uint8_t prefix[8];
    for (int i = 0; i < 8; ++i)
        prefix[i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
    if (length == 0) {
        dest.writeBuffer(prefix, 8);
        return;
    }
    processStream(source, length, schedule, dest, EncryptBlocksEcb, prefix);
}

void DecryptSizedStream(Stream &source, Stream &dest, const TAESDecryptSchedule &schedule)
{
    source.setPosition(0);
    const int64_t start = dest.position();
    uint8_t prefix[8];
    source.readBuffer(prefix, 8);
    uint64_t length = 0;
    for (int i = 0; i < 8; ++i)
        length |= uint64_t(prefix[i]) << (8 * i);

    const int64_t cipherLength = source.size() - 8;
    if (cipherLength % 16 != 0)
        throw EAESError();
    // A blob that claims more plaintext than it carries is damaged; refusing it keeps a
    // hostile length from sizing the output.
    if (length > static_cast<uint64_t>(cipherLength))
        throw EReadError();

    if (cipherLength > 0)
        processStream(source, cipherLength, schedule, dest, DecryptBlocksEcb);
    dest.setSize(start + static_cast<int64_t>(length));
    dest.setPosition(start);
}

void EncryptSizedStream(Stream &source, Stream &dest, const std::u16string &password, int keySizeSelector)
{
    const int keyLength = keyLengthForSelector(keySizeSelector);
    std::array<uint8_t, 32> key = MakeSizedBlobKey(password, keyLength);
    const WipeOnExit wipeKey(key);
    EncryptSizedStream(source, dest, ExpandAesEncryptKey(std::span(key.data(), static_cast<size_t>(keyLength))));
}

void DecryptSizedStream(Stream &source, Stream &dest, const std::u16string &password, int keySizeSelector)
{
    const int keyLength = keyLengthForSelector(keySizeSelector);
    std::array<uint8_t, 32> key = MakeSizedBlobKey(password, keyLength);
    const WipeOnExit wipeKey(key);
    DecryptSizedStream(source, dest, ExpandAesDecryptKey(std::span(key.data(), static_cast<size_t>(keyLength))));
}

} // namespace arkelo

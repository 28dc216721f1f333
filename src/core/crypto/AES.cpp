#include "AES.h"

#include "KeyRules.h"
#include "aes_impl.h"
#include "aes_tables.h"

#include <algorithm>
#include <cstring>

namespace arkelo {
namespace {

using aes_detail::Sbox;
using aes_detail::gmul;

int roundsForKeyLength(size_t keyLength)
{
    switch (keyLength) {
    case 16: return 10;
    case 24: return 12;
    case 32: return 14;
    default: throw std::invalid_argument("AES key must be 16, 24 or 32 bytes, not " + std::to_string(keyLength));
    }
}

TAESExpandedKey expandEncryptKey(std::span<const uint8_t> key)
{
    TAESExpandedKey schedule{};
    schedule.rounds = roundsForKeyLength(key.size());
    const int nk = static_cast<int>(key.size() / 4);
    const int totalWords = 4 * (schedule.rounds + 1);
    uint8_t *w = &schedule.roundKeys[0][0];
    std::memcpy(w, key.data(), key.size());
    uint8_t rcon = 1;
    for (int i = nk; i < totalWords; ++i) {
        uint8_t t[4];
        std::memcpy(t, w + 4 * (i - 1), 4);
        if (i % nk == 0) {
            const uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(Sbox[t[1]] ^ rcon);
            t[1] = Sbox[t[2]];
            t[2] = Sbox[t[3]];
            t[3] = Sbox[first];
            rcon = aes_detail::xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            for (uint8_t &b : t)
                b = Sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = static_cast<uint8_t>(w[4 * (i - nk) + j] ^ t[j]);
    }
    return schedule;
}

void invMixColumns(uint8_t *roundKey)
{
    for (int c = 0; c < 4; ++c) {
        uint8_t *col = roundKey + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = gmul(a0, 14) ^ gmul(a1, 11) ^ gmul(a2, 13) ^ gmul(a3, 9);
        col[1] = gmul(a0, 9) ^ gmul(a1, 14) ^ gmul(a2, 11) ^ gmul(a3, 13);
        col[2] = gmul(a0, 13) ^ gmul(a1, 9) ^ gmul(a2, 14) ^ gmul(a3, 11);
        col[3] = gmul(a0, 11) ^ gmul(a1, 13) ^ gmul(a2, 9) ^ gmul(a3, 14);
    }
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

template <typename Schedule, typename BlockFn>
void processStream(Stream &source, int64_t n, const Schedule &schedule, Stream &dest, BlockFn blockFn)
{
    alignas(64) uint8_t buffer[StreamBufferSize];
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
        if (dest.write(buffer, ready) != ready)
            throw EWriteError();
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
    return TAESEncryptSchedule{expandEncryptKey(keyBytes)};
}

TAESDecryptSchedule ExpandAesDecryptKey(std::span<const uint8_t> keyBytes)
{
    TAESDecryptSchedule schedule{expandEncryptKey(keyBytes)};
    for (int r = 1; r < schedule.rounds; ++r)
        invMixColumns(schedule.roundKeys[r]);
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

void EncryptSizedStream(Stream &source, Stream &dest, const std::u16string &password, int keySizeSelector)
{
    const int keyLength = keyLengthForSelector(keySizeSelector);
    source.setPosition(0);
    const int64_t length = source.size();
    uint8_t prefix[8];
    for (int i = 0; i < 8; ++i)
        prefix[i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
    dest.writeBuffer(prefix, 8);

    const std::array<uint8_t, 32> key = MakeSizedBlobKey(password, keyLength);
    const TAESEncryptSchedule schedule = ExpandAesEncryptKey(std::span(key.data(), static_cast<size_t>(keyLength)));
    if (length > 0)
        processStream(source, length, schedule, dest, EncryptBlocksEcb);
}

void DecryptSizedStream(Stream &source, Stream &dest, const std::u16string &password, int keySizeSelector)
{
    const int keyLength = keyLengthForSelector(keySizeSelector);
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

    const std::array<uint8_t, 32> key = MakeSizedBlobKey(password, keyLength);
    const TAESDecryptSchedule schedule = ExpandAesDecryptKey(std::span(key.data(), static_cast<size_t>(keyLength)));
    if (cipherLength > 0)
        processStream(source, cipherLength, schedule, dest, DecryptBlocksEcb);
    dest.setSize(start + static_cast<int64_t>(length));
    dest.setPosition(start);
}

} // namespace arkelo

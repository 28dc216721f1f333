/*
 * Seals small pieces of state under keys derived from an archive's content key, and opens them
 * again. Each purpose gets separate keys for encryption, authentication and the file name, so one
 * purpose's data does not open under another. Seal encrypts in counter mode under a fresh random
 * nonce and appends a CMAC; Open checks that tag before it decrypts anything. The sealed layout is
 * nonce, ciphertext, tag, 32 bytes longer than the plaintext.
 */
#include "StateSeal.h"

#include "ArchiveKeys.h"
#include "SecureWipe.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace arkelo {

namespace {

using Block = std::array<uint8_t, 16>;

constexpr size_t NonceSize = 16;
constexpr size_t TagSize = 16;

Block Encrypt(const TAESEncryptSchedule &schedule, const Block &in)
{
    Block out;
    EncryptBlocksEcb(schedule, in.data(), out.data(), 1);
    return out;
}

// Doubling in GF(2^128), as CMAC's subkeys are made.
Block Doubled(const Block &in)
{
    Block out;
    for (size_t i = 0; i < 16; ++i)
        out[i] = static_cast<uint8_t>(in[i] << 1 | (i + 1 < 16 ? in[i + 1] >> 7 : 0));
    // The bit shifted out at the top is folded back in as 0x87: a block of 80 followed by zeros
    // doubles to zeros ending in 87.
    if (in[0] & 0x80)
        out[15] ^= 0x87;
    return out;
}

void RandomBytes(std::span<uint8_t> buffer)
{
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = getrandom(buffer.data() + done, buffer.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += static_cast<size_t>(got);
    }
}

// A 256-bit key taken from the content key as a PRF over the purpose and the key's use.
TAESEncryptSchedule DerivedKey(const ArchiveKeys &keys, std::string_view purpose, uint8_t use)
{
    // The label is the purpose, a zero byte, the use and the half number. Its layout decides the
    // keys, so changing it makes earlier sealed data unreadable and changes file names.
    std::vector<uint8_t> label(purpose.begin(), purpose.end());
    label.push_back(0);
    label.push_back(use);
    std::array<uint8_t, 32> key{};
    WipeOnExit wipeKey(key);
    // One CMAC yields 16 bytes, so two calls that differ in the last label byte fill the 32-byte
    // key.
    for (uint8_t half = 0; half < 2; ++half) {
        label.push_back(half);
        const Block part = AesCmac(keys.contentEncrypt(), label);
        label.pop_back();
        std::copy(part.begin(), part.end(), key.begin() + 16 * half);
    }
    return ExpandAesEncryptKey(key);
}

} // namespace

std::array<uint8_t, 16> AesCmac(const TAESEncryptSchedule &schedule, std::span<const uint8_t> message)
{
    const Block k1 = Doubled(Encrypt(schedule, Block{}));
    const Block k2 = Doubled(k1);
    // An empty message still counts as one block, made up of padding alone.
    const size_t blocks = std::max<size_t>(1, (message.size() + 15) / 16);
    const bool whole = !message.empty() && message.size() % 16 == 0;
    Block state{};
    for (size_t b = 0; b + 1 < blocks; ++b) {
        for (size_t i = 0; i < 16; ++i)
            state[i] ^= message[16 * b + i];
        state = Encrypt(schedule, state);
    }
    const size_t lastStart = 16 * (blocks - 1);
    Block last{};
    const size_t lastLength = message.size() - lastStart;
    std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(lastStart), lastLength, last.begin());
    // A 40-byte message has 3 blocks; the last holds 8 bytes, gets 0x80 at index 8 and uses k2. A
    // 32-byte one ends on a full block, takes no padding and uses k1, which keeps padded and
    // unpadded messages apart.
    if (!whole)
        last[lastLength] = 0x80;
    const Block &subkey = whole ? k1 : k2;
    for (size_t i = 0; i < 16; ++i)
        state[i] ^= last[i] ^ subkey[i];
    return Encrypt(schedule, state);
}

// Encrypts and decrypts alike, since XOR with the same key stream undoes itself. A short final
// block uses only part of its stream, so the length does not change.
void AesCtr(const TAESEncryptSchedule &schedule, const std::array<uint8_t, 16> &counter, std::span<uint8_t> data)
{
    Block block = counter;
    for (size_t offset = 0; offset < data.size(); offset += 16) {
        const Block stream = Encrypt(schedule, block);
        const size_t length = std::min<size_t>(16, data.size() - offset);
        for (size_t i = 0; i < length; ++i)
            data[offset + i] ^= stream[i];
        // Adds one to the block as a big-endian number, carrying left while a byte wraps to zero:
        // an ending of 00 FF becomes 01 00.
        for (int i = 15; i >= 0 && ++block[static_cast<size_t>(i)] == 0; --i) {
        }
    }
}

StateSeal::StateSeal(const ArchiveKeys &keys, std::string_view purpose)
    : m_cipher(DerivedKey(keys, purpose, 1)), m_mac(DerivedKey(keys, purpose, 2))
{
    // Uses 1, 2 and 3 keep the three keys distinct. The name depends only on the keys and the
    // purpose, so the same archive finds its file again.
    const TAESEncryptSchedule naming = DerivedKey(keys, purpose, 3);
    m_name = Encrypt(naming, Block{});
}

std::string StateSeal::FileName() const
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string name;
    for (const uint8_t byte : m_name) {
        name += Digits[byte >> 4];
        name += Digits[byte & 15];
    }
    return name;
}

std::vector<uint8_t> StateSeal::Seal(std::span<const uint8_t> plaintext) const
{
    std::vector<uint8_t> sealed(NonceSize + plaintext.size());
    Block nonce;
    RandomBytes(nonce);
    std::copy(nonce.begin(), nonce.end(), sealed.begin());
    std::copy(plaintext.begin(), plaintext.end(), sealed.begin() + NonceSize);
    AesCtr(m_cipher, nonce, std::span(sealed).subspan(NonceSize));
    // Computed over the nonce and the ciphertext, so a change to either is noticed.
    const Block tag = AesCmac(m_mac, sealed);
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    return sealed;
}

std::optional<std::vector<uint8_t>> StateSeal::Open(std::span<const uint8_t> sealed) const
{
    // Guards the subtraction below; exactly 32 bytes is valid and opens to an empty plaintext.
    if (sealed.size() < NonceSize + TagSize)
        return std::nullopt;
    const std::span<const uint8_t> body = sealed.first(sealed.size() - TagSize);
    const Block tag = AesCmac(m_mac, body);
    // Compared in full whatever differs, so that the time taken tells nothing.
    uint8_t difference = 0;
    for (size_t i = 0; i < TagSize; ++i)
        difference |= static_cast<uint8_t>(tag[i] ^ sealed[body.size() + i]);
    // Other keys, another purpose and altered bytes all end here, and the caller cannot tell which
    // it was.
    if (difference != 0)
        return std::nullopt;
    Block nonce;
    std::copy_n(body.begin(), NonceSize, nonce.begin());
    std::vector<uint8_t> plaintext(body.begin() + NonceSize, body.end());
    AesCtr(m_cipher, nonce, plaintext);
    return plaintext;
}

} // namespace arkelo

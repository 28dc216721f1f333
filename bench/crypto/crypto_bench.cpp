// The crypto group: AES-256-ECB on content chunks and AES-128 sized blobs against OpenSSL,
// CRC-32 against zlib, libdeflate and ISA-L, and the portable paths for reference. On a CPU
// with the vector forms of AES and carry-less multiply, the paths a CPU without them takes
// are measured too: AES-NI on one core and spread over every core, and the PCLMULQDQ CRC-32
// against ISA-L's own PCLMULQDQ routine.

#include "core/crypto/AES.h"
#include "core/crypto/CipherOnCores.h"
#include "core/crypto/CpuPaths.h"
#include "core/crypto/KeyRules.h"
#include "core/crypto/UnitCrc32.h"

#include "Timing.h"

#include <isa-l/crc.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

// ISA-L's PCLMULQDQ routines, which its dispatcher picks on a CPU without VPCLMULQDQ (the
// second one is the AVX encoding). Exported by the library, not declared in its header.
extern "C" uint32_t crc32_gzip_refl_by8(uint32_t crc, const unsigned char *buffer, uint64_t length);
extern "C" uint32_t crc32_gzip_refl_by8_02(uint32_t crc, const unsigned char *buffer, uint64_t length);

namespace arkelo::bench {
namespace {

// 65,535 AES blocks of 16 bytes, one block short of 1 MiB. It has to stay a multiple of 16, since
// the ECB calls below get ChunkSize / 16 blocks and OpenSSL runs without padding.
constexpr size_t ChunkSize = 1048560;

// The best path a CPU without the vector forms takes: the first supported one named `family`
// or `family` plus a suffix, or nothing.
std::string narrowPath(const std::vector<std::string_view> &paths, std::string_view family)
{
    // The first match wins, so the order of the supported list decides between several paths of
    // one family. Callers take the empty string as "not on this CPU" and skip their measurement.
    auto found = std::find_if(paths.begin(), paths.end(), [&](std::string_view name) { return name.starts_with(family); });
    return found == paths.end() ? std::string() : std::string(*found);
}

// The fixed seed gives the same bytes in each run, so figures of two runs are for the same input.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<uint8_t>(random());
    return v;
}

// One deleter with an overload per pointer type serves both unique_ptr members of OpenSslEcb.
struct CipherDeleter {
    void operator()(EVP_CIPHER *c) const { EVP_CIPHER_free(c); }
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

// OpenSSL the way a careful caller uses it: cipher fetched and context made once, then an
// init with the key and one update per buffer.
class OpenSslEcb {
public:
    explicit OpenSslEcb(const char *cipherName)
        : m_cipher(EVP_CIPHER_fetch(nullptr, cipherName, nullptr)), m_ctx(EVP_CIPHER_CTX_new())
    {
        // Both members are already built here, so a throw still frees whichever of the two was
        // made.
        if (!m_cipher || !m_ctx)
            throw std::runtime_error(std::string("OpenSSL has no ") + cipherName);
    }

    // Encrypts or decrypts n bytes in a single update; n has to be a multiple of 16 and fit an
    // int. The key is set again on each call, as our contenders expand theirs on each call.
    void run(bool encrypt, const uint8_t *key, const uint8_t *in, uint8_t *out, size_t n)
    {
        int written = 0;
        // With padding off, the update hands out all whole blocks and no final call is needed.
        // With it on, decryption would hold back the last block and the test of written below
        // would fail. ECB takes no IV, hence the null after the key.
        const bool ok = encrypt ? EVP_EncryptInit_ex2(m_ctx.get(), m_cipher.get(), key, nullptr, nullptr)
                                      && EVP_CIPHER_CTX_set_padding(m_ctx.get(), 0)
                                      && EVP_EncryptUpdate(m_ctx.get(), out, &written, in, static_cast<int>(n))
                                : EVP_DecryptInit_ex2(m_ctx.get(), m_cipher.get(), key, nullptr, nullptr)
                                      && EVP_CIPHER_CTX_set_padding(m_ctx.get(), 0)
                                      && EVP_DecryptUpdate(m_ctx.get(), out, &written, in, static_cast<int>(n));
        if (!ok || written != static_cast<int>(n))
            throw std::runtime_error("OpenSSL failed");
    }

private:
    std::unique_ptr<EVP_CIPHER, CipherDeleter> m_cipher;
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> m_ctx;
};

double gbPerSecond(double bytes, double ns)
{
    // The factor 1e9 of bytes per GB cancels that of nanoseconds per second: 1,048,560 bytes in
    // 100,000 ns are about 10.5 GB/s.
    return bytes / ns;
}

void printSpeed(const Contender &c, double bytes)
{
    std::printf("  %-28s %8.2f GB/s  (%.1f us per buffer)\n", c.name.c_str(), gbPerSecond(bytes, c.nsPerCall),
                c.nsPerCall / 1000);
}

// AES-256-ECB over one content chunk, through the block layer (what EVP_*Update is) and
// through the stream layer over memory (what the archive calls), each with its key set-up.
void aesChunks()
{
    const auto plain = randomBytes(ChunkSize, 1);
    const TAESKey256 key = MakeContentKey(u"benchmark-pass16");
    std::vector<uint8_t> cipher(ChunkSize), out(ChunkSize);
    OpenSslEcb openssl("AES-256-ECB");
    // The ciphertext for the decrypt round comes from OpenSSL, so that input does not depend on
    // the code being measured.
    openssl.run(true, key.data(), plain.data(), cipher.data(), ChunkSize);

    // Kept as a string because the path is switched below and has to be put back by name.
    const std::string active(ActiveAesPath());
    for (bool encrypt : {true, false}) {
        const uint8_t *in = encrypt ? plain.data() : cipher.data();
        const char *direction = encrypt ? "encrypt" : "decrypt";
        // The key schedule is expanded inside the timed call, to match the init with the key in
        // OpenSslEcb::run. The same lambda is measured again for the portable path: it uses
        // whichever path is selected when it runs.
        auto blockLayer = [&, encrypt, in] {
            if (encrypt)
                EncryptBlocksEcb(ExpandAesEncryptKey(key), in, out.data(), ChunkSize / 16);
            else
                DecryptBlocksEcb(ExpandAesDecryptKey(key), in, out.data(), ChunkSize / 16);
            keep(out[0]);
        };
        auto streamLayer = [&, encrypt, in] {
            // Streams are made anew for each call, so each starts at the beginning of its buffer.
            SpanStream source(in, static_cast<int64_t>(ChunkSize));
            SpanStream dest(out.data(), static_cast<int64_t>(ChunkSize));
            if (encrypt)
                EncryptStreamEcb(source, 0, key, dest);
            else
                DecryptStreamEcb(source, 0, key, dest);
            keep(out[0]);
        };
        std::vector<Contender> contenders = {
            {"arkelo " + active, blockLayer},
            {"OpenSSL EVP aes-256-ecb", [&, encrypt, in] { openssl.run(encrypt, key.data(), in, out.data(), ChunkSize); keep(out[0]); }},
            {"arkelo " + active + ", stream layer", streamLayer},
        };
        measure(contenders);
        // The selection is shared state outside the lambda, so the portable run needs its own
        // measure call, after the contenders that use the active path.
        SelectAesPath("portable");
        std::vector<Contender> portable = {{"arkelo portable", blockLayer}};
        measure(portable, 3);
        // Put back before the next direction, which would otherwise measure the portable code
        // under the active path's name.
        SelectAesPath(active);

        std::printf("AES-256-ECB %s, %zu-byte buffer\n", direction, ChunkSize);
        for (const Contender *c : {&contenders[0], &contenders[1], &contenders[2], &portable[0]})
            printSpeed(*c, ChunkSize);
        // OpenSSL's time is divided by ours, so above 1 means arkelo is faster: 200 us against 100
        // us gives the 2.0 asked of the block layer.
        const double anchor = contenders[1].nsPerCall;
        printRatio(std::string("aes256_ecb_") + direction, anchor / contenders[0].nsPerCall, 2.0);
        printRatio(std::string("aes256_ecb_") + direction + "_stream", anchor / contenders[2].nsPerCall, -1);
        printRatio(std::string("aes256_ecb_") + direction + "_portable", anchor / portable[0].nsPerCall, -1);
    }
}

// Content decryption where the CPU has AES-NI but not its vector form: one core against every
// core, as the engines spread a chunk.
void aesWithoutVectors()
{
    const std::string active(ActiveAesPath());
    const std::string narrow = narrowPath(SupportedAesPaths(), "aesni");
    // Nothing to do when the CPU has no such path, or when it is the active one and aesChunks
    // measured it already. SelectAesPath stands last so that the first two reasons return with the
    // selection untouched.
    if (narrow.empty() || narrow == active || !SelectAesPath(narrow))
        return;
    // Random bytes do as ciphertext: ECB decrypts any whole blocks, and only the time matters
    // here.
    const auto cipher = randomBytes(ChunkSize, 2);
    std::vector<uint8_t> out(ChunkSize);
    // Expanded once, outside the timed calls, unlike in aesChunks: both contenders share it, so
    // the ratio shows what spreading the blocks gains.
    const TAESDecryptSchedule schedule = ExpandAesDecryptKey(MakeContentKey(u"benchmark-pass16"));
    std::vector<Contender> contenders = {
        {"arkelo " + narrow + ", one core", [&] { DecryptBlocksEcb(schedule, cipher.data(), out.data(), ChunkSize / 16); keep(out[0]); }},
        {"arkelo " + narrow + ", " + std::to_string(CipherThreads()) + " threads",
         [&] { DecryptBlocksOnCores(schedule, cipher.data(), out.data(), ChunkSize / 16); keep(out[0]); }},
    };
    measure(contenders);
    SelectAesPath(active);
    std::printf("AES-256-ECB decrypt without vector AES, %zu-byte buffer\n", ChunkSize);
    for (const Contender &c : contenders)
        printSpeed(c, ChunkSize);
    // One core's time over that of the threads: 80 us against 20 us gives 4.0.
    printRatio("aes256_ecb_decrypt_aesni_cores_vs_one_core", contenders[0].nsPerCall / contenders[1].nsPerCall, -1);
}

// AES-128 sized blobs of node names, 8 to 544 bytes, one call per name. Ours goes through
// EncryptSizedStream / DecryptSizedStream with fresh memory streams, as the archive does per
// name; OpenSSL builds the same key, pads the name into a buffer and runs init + update.
void sizedBlobs()
{
    const std::u16string password = u"name-password";
    std::vector<std::vector<uint8_t>> names, blobs;
    // 68 names, 8 bytes apart, so every second one is not a whole number of AES blocks and needs
    // padding.
    for (size_t n = 8; n <= 544; n += 8) {
        names.push_back(randomBytes(n, static_cast<unsigned>(n)));
        MemoryStream source(names.back()), dest;
        EncryptSizedStream(source, dest, password, 0);
        blobs.push_back(dest.takeBytes());
    }
    OpenSslEcb openssl("AES-128-ECB");
    // Builds the key from the password's UTF-16 bytes, low byte first, and leaves the rest zero.
    // The number of bytes taken is the number of characters, at most 16: the 13 characters here
    // give 13 bytes, six whole characters and the low byte of the seventh, then three zeros. The
    // comparison of blobs below fails if this differs from our key.
    auto opensslKey = [&](uint8_t key[16]) {
        std::memset(key, 0, 16);
        const size_t bytes = std::min<size_t>(password.size(), 16);
        for (size_t i = 0; i < bytes; ++i)
            key[i] = static_cast<uint8_t>(i % 2 == 0 ? password[i / 2] & 0xFF : password[i / 2] >> 8);
    };
    auto opensslEncrypt = [&](const std::vector<uint8_t> &name, uint8_t *blob) {
        uint8_t key[16];
        opensslKey(key);
        alignas(16) uint8_t padded[544];
        // Rounds up to whole blocks: 8 becomes 16, 24 becomes 32, and 544 stays 544, so the buffer
        // above fits the longest name. A longer name needs a larger buffer here and in blob and
        // plain.
        const size_t n = name.size(), paddedSize = (n + 15) / 16 * 16;
        std::memcpy(padded, name.data(), n);
        std::memset(padded + n, 0, paddedSize - n);
        // A blob starts with the unpadded length in 8 bytes, lowest first. Decryption needs it to
        // tell the name from the zeros after it.
        for (int i = 0; i < 8; ++i)
            blob[i] = static_cast<uint8_t>(uint64_t(n) >> (8 * i));
        openssl.run(true, key, padded, blob + 8, paddedSize);
    };
    // Room for the length and the longest name. The timed OpenSSL encryption writes into it again.
    uint8_t blob[8 + 544];
    for (size_t i = 0; i < names.size(); ++i) {
        opensslEncrypt(names[i], blob);
        // Checked before timing, over length and ciphertext, so both contenders are known to do
        // the same work.
        if (std::memcmp(blob, blobs[i].data(), blobs[i].size()) != 0)
            throw std::runtime_error("OpenSSL and arkelo disagree on a sized blob");
    }

    std::vector<Contender> encrypt = {
        {"arkelo EncryptSizedStream",
         [&] {
             // One timed call handles all the names; the printout divides by their number to get
             // the time per name.
             for (const auto &name : names) {
                 MemoryStream source(name), dest;
                 EncryptSizedStream(source, dest, password, 0);
                 keep(dest.bytes()[8]);
             }
         }},
        {"OpenSSL EVP aes-128-ecb",
         [&] {
             for (const auto &name : names) {
                 opensslEncrypt(name, blob);
                 keep(blob[8]);
             }
         }},
    };
    std::vector<Contender> decrypt = {
        {"arkelo DecryptSizedStream",
         [&] {
             for (const auto &b : blobs) {
                 MemoryStream source(b), dest;
                 DecryptSizedStream(source, dest, password, 0);
                 keep(dest.bytes()[0]);
             }
         }},
        {"OpenSSL EVP aes-128-ecb",
         [&] {
             uint8_t key[16], plain[544];
             for (const auto &b : blobs) {
                 opensslKey(key);
                 uint64_t length = 0;
                 // Puts the length together from its 8 bytes, the reverse of the loop in
                 // opensslEncrypt.
                 for (int i = 0; i < 8; ++i)
                     length |= uint64_t(b[i]) << (8 * i);
                 openssl.run(false, key, b.data() + 8, plain, b.size() - 8);
                 // The last byte of the name itself, before any padding. The shortest name has 8
                 // bytes, so the index cannot fall below 0.
                 keep(plain[length - 1]);
             }
         }},
    };
    measure(encrypt);
    measure(decrypt);
    const double calls = static_cast<double>(names.size());
    for (auto *set : {&encrypt, &decrypt}) {
        // The address tells which of the two lists this is, which works because the loop runs over
        // pointers to them.
        const bool enc = set == &encrypt;
        std::printf("AES-128 sized blob %s, %zu names of 8 to 544 bytes\n", enc ? "encrypt" : "decrypt", names.size());
        for (const Contender &c : *set)
            std::printf("  %-28s %8.0f ns per name\n", c.name.c_str(), c.nsPerCall / calls);
        printRatio(std::string("sized_blob_") + (enc ? "encrypt" : "decrypt"), (*set)[1].nsPerCall / (*set)[0].nsPerCall, 1.0);
    }
}

void crc32Chunks()
{
    const auto data = randomBytes(ChunkSize, 3);
    const uint8_t *p = data.data();
    const uInt n = static_cast<uInt>(ChunkSize);
    const uint32_t expected = Crc32(p, static_cast<int64_t>(ChunkSize));
    // All four have to give the same checksum from a start value of 0. A library with another
    // polynomial or bit order would make the ratios meaningless, so this stops before any timing.
    if (crc32(0, p, n) != expected || libdeflate_crc32(0, p, n) != expected || crc32_gzip_refl(0, p, n) != expected)
        throw std::runtime_error("CRC-32 anchors disagree with arkelo");

    const std::string active(ActiveCrc32Path());
    auto ours = [&] { keep(Crc32(p, static_cast<int64_t>(ChunkSize))); };
    std::vector<Contender> contenders = {
        {"arkelo " + active, ours},
        {"zlib crc32", [&] { keep(crc32(0, p, n)); }},
        {"libdeflate_crc32", [&] { keep(libdeflate_crc32(0, p, n)); }},
        {"ISA-L crc32_gzip_refl", [&] { keep(crc32_gzip_refl(0, p, n)); }},
    };
    measure(contenders);
    // As with AES, the lambda stays the same and the selected path changes under it, so the active
    // path has to be put back straight after the measurement.
    SelectCrc32Path("portable");
    std::vector<Contender> portable = {{"arkelo portable", ours}};
    measure(portable, 3);
    SelectCrc32Path(active);

    std::printf("CRC-32, %zu-byte buffer\n", ChunkSize);
    // Starts at zlib, the first anchor. The loop leaves out entry 0, our own, by comparing
    // addresses, so it has to go by reference and not by copy.
    double fastest = contenders[1].nsPerCall;
    for (const Contender &c : contenders) {
        printSpeed(c, ChunkSize);
        if (&c != &contenders[0])
            fastest = std::min(fastest, c.nsPerCall);
    }
    printSpeed(portable[0], ChunkSize);
    // The quickest of the three libraries is the measure: with 100, 50 and 40 us for them and 40
    // us for ours the ratio is 1.0.
    printRatio("crc32_vs_fastest_anchor", fastest / contenders[0].nsPerCall, 1.0);
    printRatio("crc32_vs_zlib", contenders[1].nsPerCall / contenders[0].nsPerCall, -1);
    printRatio("crc32_portable_vs_fastest_anchor", fastest / portable[0].nsPerCall, -1);

    const std::string narrowCrc = narrowPath(SupportedCrc32Paths(), "pclmul");
    // Skipped when the CPU lacks the path or when it is the active one and already measured above.
    if (narrowCrc.empty() || narrowCrc == active)
        return;
    // The AVX encoding would be an illegal instruction on a CPU without AVX, so it is picked only
    // where the CPU reports it.
    const bool avx = __builtin_cpu_supports("avx");
    auto isal = avx ? crc32_gzip_refl_by8_02 : crc32_gzip_refl_by8;
    if (isal(0, p, n) != expected)
        throw std::runtime_error("ISA-L's PCLMULQDQ routine disagrees with arkelo");
    // Selected only after ISA-L's routine has passed its check, and put back right after
    // measuring.
    SelectCrc32Path(narrowCrc);
    std::vector<Contender> narrow = {
        {"arkelo " + narrowCrc, ours},
        {std::string("ISA-L ") + (avx ? "crc32_gzip_refl_by8_02" : "crc32_gzip_refl_by8"), [&] { keep(isal(0, p, n)); }},
    };
    measure(narrow);
    SelectCrc32Path(active);
    std::printf("CRC-32 without VPCLMULQDQ, %zu-byte buffer\n", ChunkSize);
    for (const Contender &c : narrow)
        printSpeed(c, ChunkSize);
    printRatio("crc32_pclmul_vs_isal_pclmul", narrow[1].nsPerCall / narrow[0].nsPerCall, 1.0);
}

} // namespace
} // namespace arkelo::bench

int main()
{
    using namespace arkelo;
    // Printed before anything switches paths, so it names the ones chosen for this CPU. Each group
    // puts back the path it found before returning, so the next one starts from these again.
    std::printf("paths: AES %s, CRC-32 %s\n", std::string(ActiveAesPath()).c_str(), std::string(ActiveCrc32Path()).c_str());
    bench::aesChunks();
    bench::aesWithoutVectors();
    bench::sizedBlobs();
    bench::crc32Chunks();
}

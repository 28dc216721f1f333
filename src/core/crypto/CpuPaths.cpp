/*
 * Keeps two tables, one of block-cipher and one of CRC-32 implementations, each entry paired with
 * a test of what the CPU offers, and hands callers the entry in use. The first request runs choose
 * over the table and stores a pointer to the winner in an atomic; later requests just load it. The
 * Select functions overwrite that pointer, but only with an entry that find has matched by name
 * and found supported. The tables live as long as the program, so references and names taken from
 * them stay valid after a switch.
 */
#include "CpuPaths.h"

#include "aes_impl.h"
#include "cpufeatures.h"
#include "crc32_impl.h"

#include <atomic>
#include <cstdlib>
#include <span>

namespace arkelo {
namespace {

// Support test of the portable entries, which makes the scan in choose certain to end at a match.
bool always() { return true; }

#ifdef ARKELO_X86_PATHS
// Each test asks for every feature its path relies on, so a CPU with AVX-512 but no VAES fails
// hasVaes512 and falls to a later entry.
bool hasAesNi() { return cpu::features().aesni; }
bool hasAesNiAvx() { return cpu::features().aesni && cpu::features().avx; }
bool hasVaes256() { return cpu::features().aesni && cpu::features().vaes; }
bool hasVaes512() { return cpu::features().aesni && cpu::features().vaes && cpu::features().avx512; }
bool hasPclmul() { return cpu::features().pclmul; }
bool hasPclmulAvx() { return cpu::features().pclmul && cpu::features().avx; }
bool hasVpclmul256() { return cpu::features().pclmul && cpu::features().vpclmul; }
bool hasVpclmul512() { return cpu::features().pclmul && cpu::features().vpclmul && cpu::features().avx512; }
#endif

// Best first; the portable implementation closes each list.
const aes_detail::AesImplementation AesImplementations[] = {
#ifdef ARKELO_X86_PATHS
    {"vaes512", hasVaes512, aes_detail::EncryptBlocksVaes512, aes_detail::DecryptBlocksVaes512, true},
    {"vaes256", hasVaes256, aes_detail::EncryptBlocksVaes256, aes_detail::DecryptBlocksVaes256, true},
    {"aesni_avx", hasAesNiAvx, aes_detail::EncryptBlocksAesNiAvx, aes_detail::DecryptBlocksAesNiAvx, false},
    {"aesni", hasAesNi, aes_detail::EncryptBlocksAesNi, aes_detail::DecryptBlocksAesNi, false},
#endif
    {"portable", always, aes_detail::EncryptBlocksPortable, aes_detail::DecryptBlocksPortable, false},
};

// Order is preference here too: choose takes the first supported entry and falls back on the last,
// so portable has to stay at the end.
const crc32_detail::Crc32Implementation Crc32Implementations[] = {
#ifdef ARKELO_X86_PATHS
    {"vpclmul512", hasVpclmul512, crc32_detail::UpdateVpclmul512},
    {"vpclmul256", hasVpclmul256, crc32_detail::UpdateVpclmul256},
    {"pclmul_avx", hasPclmulAvx, crc32_detail::UpdatePclmulAvx},
    {"pclmul", hasPclmul, crc32_detail::UpdatePclmul},
#endif
    {"portable", always, crc32_detail::UpdatePortable},
};

// An entry the CPU cannot run is treated like an unknown name, since calling it would execute
// illegal instructions.
template <typename Impl>
const Impl *find(std::span<const Impl> all, std::string_view name)
{
    for (const Impl &impl : all)
        if (name == impl.name && impl.supported())
            return &impl;
    return nullptr;
}

template <typename Impl>
const Impl *choose(std::span<const Impl> all, const char *environmentVariable)
{
    // A variable that names an unknown or unsupported path is ignored, and the automatic choice
    // below goes ahead.
    if (const char *forced = std::getenv(environmentVariable))
        if (const Impl *impl = find(all, forced))
            return impl;
    for (const Impl &impl : all)
        if (impl.supported())
            return &impl;
    return &all.back();
}

template <typename Impl>
std::vector<std::string_view> supportedNames(std::span<const Impl> all)
{
    std::vector<std::string_view> names;
    for (const Impl &impl : all)
        if (impl.supported())
            names.emplace_back(impl.name);
    return names;
}

// Null means not chosen yet; otherwise it points into the table above.
std::atomic<const aes_detail::AesImplementation *> activeAes{nullptr};
std::atomic<const crc32_detail::Crc32Implementation *> activeCrc32{nullptr};

} // namespace

namespace aes_detail {
const AesImplementation &ActiveAes()
{
    const AesImplementation *impl = activeAes.load(std::memory_order_acquire);
    // Threads that arrive together may each run choose. That needs no lock, because each stores a
    // pointer to a constant table entry.
    if (!impl) {
        impl = choose(std::span<const aes_detail::AesImplementation>(AesImplementations), "ARKELO_AES_PATH");
        activeAes.store(impl, std::memory_order_release);
    }
    return *impl;
}
} // namespace aes_detail

namespace crc32_detail {
const Crc32Implementation &ActiveCrc32()
{
    const Crc32Implementation *impl = activeCrc32.load(std::memory_order_acquire);
    if (!impl) {
        impl = choose(std::span<const crc32_detail::Crc32Implementation>(Crc32Implementations), "ARKELO_CRC32_PATH");
        activeCrc32.store(impl, std::memory_order_release);
    }
    return *impl;
}
} // namespace crc32_detail

std::vector<std::string_view> SupportedAesPaths() { return supportedNames(std::span<const aes_detail::AesImplementation>(AesImplementations)); }
std::vector<std::string_view> SupportedCrc32Paths() { return supportedNames(std::span<const crc32_detail::Crc32Implementation>(Crc32Implementations)); }
std::string_view ActiveAesPath() { return aes_detail::ActiveAes().name; }
std::string_view ActiveCrc32Path() { return crc32_detail::ActiveCrc32().name; }

bool SelectAesPath(std::string_view name)
{
    // A call already working through the old entry finishes on it; later calls of ActiveAes see
    // the new one.
    const auto *impl = find(std::span<const aes_detail::AesImplementation>(AesImplementations), name);
    if (impl)
        activeAes.store(impl, std::memory_order_release);
    return impl != nullptr;
}

bool SelectCrc32Path(std::string_view name)
{
    const auto *impl = find(std::span<const crc32_detail::Crc32Implementation>(Crc32Implementations), name);
    if (impl)
        activeCrc32.store(impl, std::memory_order_release);
    return impl != nullptr;
}

} // namespace arkelo

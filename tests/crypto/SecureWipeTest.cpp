// Key schedules must not outlive their owners in memory: the destructor's wipe is a store
// nobody reads afterwards, exactly what an optimiser would drop if it could.

#include "core/crypto/AES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

namespace arkelo {
namespace {

template <typename Schedule, typename Expand>
void expectWipedOnDestruction(Expand expand)
{
    const TAESKey256 key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    alignas(Schedule) unsigned char storage[sizeof(Schedule)];
    auto *schedule = new (storage) Schedule(expand(key));
    ASSERT_EQ(schedule->rounds, 14);
    schedule->~Schedule();
    EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0; }));
}

TEST(SecureWipe, KeySchedulesAreWipedWhenDestroyed)
{
    expectWipedOnDestruction<TAESEncryptSchedule>([](const TAESKey256 &key) { return ExpandAesEncryptKey(key); });
    expectWipedOnDestruction<TAESDecryptSchedule>([](const TAESKey256 &key) { return ExpandAesDecryptKey(key); });
}

TEST(SecureWipe, WipeOnExitClearsALocalOnEveryPath)
{
    TAESKey128 key{};
    try {
        key.fill(0xAB);
        const WipeOnExit wipe(key);
        throw std::runtime_error("leaving early");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](uint8_t b) { return b == 0; }));
}

} // namespace
} // namespace arkelo

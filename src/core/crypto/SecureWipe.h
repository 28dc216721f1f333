#pragma once

// Overwriting secrets (keys, key schedules, password copies) before their memory is reused,
// in a way the compiler may not drop as a store nobody reads.

#include <cstddef>

namespace arkelo {

void SecureWipe(void *data, size_t length);

// Wipes a local holding a secret when its scope ends, on every path out of it.
template <typename T>
class WipeOnExit {
public:
    explicit WipeOnExit(T &secret) : m_secret(secret) {}
    ~WipeOnExit() { SecureWipe(&m_secret, sizeof m_secret); }
    WipeOnExit(const WipeOnExit &) = delete;
    WipeOnExit &operator=(const WipeOnExit &) = delete;

private:
    T &m_secret;
};

} // namespace arkelo

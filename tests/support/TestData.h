#pragma once

// Helpers shared by the tests: hex conversion, random bytes and the vector-file reader.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace arkelo::test {

std::vector<uint8_t> FromHex(const std::string &hex);
std::string ToHex(const uint8_t *data, size_t length);
inline std::string ToHex(const std::vector<uint8_t> &bytes) { return ToHex(bytes.data(), bytes.size()); }

// `n` bytes drawn from `random`, one per call.
inline std::vector<uint8_t> RandomBytes(std::mt19937 &random, size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    return RandomBytes(random, n);
}

// Path of a file in the calling test folder's `data` directory.
std::string DataPath(const std::string &name);

// A vector file: '#' starts a comment line, "[Section]" names the following records, and
// records are runs of "KEY = value" lines separated by blank lines.
struct VectorRecord {
    std::string section;
    int line = 0;
    std::map<std::string, std::string> fields;
};
std::vector<VectorRecord> ReadVectorFile(const std::string &name);

} // namespace arkelo::test

/*
 * Converts between bytes and hex text and parses test vector files into records. ReadVectorFile
 * locates its file through DataPath, which needs an environment variable, then gathers fields into
 * one pending record until a blank line, a section header or the end of the file closes it. A
 * missing variable or unopenable file throws instead of yielding an empty list.
 */
#include "TestData.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace arkelo::test {

std::vector<uint8_t> FromHex(const std::string &hex)
{
    if (hex.size() % 2 != 0)
        throw std::invalid_argument("odd number of hex digits: " + hex);
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

std::string ToHex(const uint8_t *data, size_t length)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High nibble first, the order FromHex reads: 0x3a becomes "3a".
        text.push_back(Digits[data[i] >> 4]);
        text.push_back(Digits[data[i] & 15]);
    }
    return text;
}

std::string DataPath(const std::string &name)
{
    const char *dir = std::getenv("ARKELO_TEST_DATA");
    if (!dir)
        throw std::runtime_error("ARKELO_TEST_DATA is not set; run the tests through ctest");
    return std::string(dir) + "/" + name;
}

namespace {
std::string trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}
} // namespace

std::vector<VectorRecord> ReadVectorFile(const std::string &name)
{
    std::ifstream in(DataPath(name));
    if (!in)
        throw std::runtime_error("cannot open vector file " + name);
    std::vector<VectorRecord> records;
    VectorRecord current;
    std::string section;
    std::string raw;
    int lineNumber = 0;
    auto flush = [&] {
        // Skipping empty records lets repeated blank lines and headers add nothing.
        if (!current.fields.empty())
            records.push_back(std::move(current));
        current = {};
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty()) {
            flush();
        } else if (line[0] == '#') {
            continue;
        } else if (line.front() == '[' && line.back() == ']') {
            flush();
            section = line.substr(1, line.size() - 2);
        } else if (const auto eq = line.find('='); eq != std::string::npos) {
            // The first field stamps the record, so its line number is that of its first key, not
            // of the header.
            if (current.fields.empty()) {
                current.section = section;
                current.line = lineNumber;
            }
            // Splits at the first '=', so "K = a=b" stores "a=b"; a repeated key keeps its last
            // value.
            current.fields[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
        }
    }
    // The last record may have no blank line after it.
    flush();
    return records;
}

} // namespace arkelo::test

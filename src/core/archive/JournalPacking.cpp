/*
 * Packs bytes into literal, zero and repeat runs and expands them again. The packer reads the
 * input as 64-bit words, classes each one and joins neighbours of one class into a run; bytes past
 * the last whole word go out as a literal. The unpacker walks the tokens in order, and a repeat
 * copies from output already written, so it needs the record size the packer was given. Token
 * lengths count bytes, not words.
 */
#include "JournalPacking.h"

#include <algorithm>
#include <cstring>

namespace arkelo {

namespace {

enum class Run : uint8_t { Literal = 0, Zeros = 1, Repeat = 2 };

constexpr size_t OneByteLengths = 62;        // 1 to 62 in the token byte itself
constexpr size_t TwoByteLengths = 318;       // up to 63 + 255
constexpr size_t MaxRun = size_t(1) << 30;   // longer runs take several tokens

// Picks the shortest token form for `length`, which must be at least 1 because the short form
// stores length - 1. As an example, 62 zeros give 0x7D, 63 give 0x7E 0x00, and 319 give 0x7F and
// four zero bytes.
void putToken(std::vector<uint8_t> &out, Run kind, size_t length)
{
    const auto tag = static_cast<uint8_t>(static_cast<uint8_t>(kind) << 6);
    if (length <= OneByteLengths) {
        out.push_back(static_cast<uint8_t>(tag | (length - 1)));
    } else if (length <= TwoByteLengths) {
        const uint8_t token[2] = {static_cast<uint8_t>(tag | 62), static_cast<uint8_t>(length - 63)};
        out.insert(out.end(), token, token + 2);
    } else {
        const auto extra = static_cast<uint32_t>(length - (TwoByteLengths + 1));
        const uint8_t token[5] = {static_cast<uint8_t>(tag | 63), uint8_t(extra), uint8_t(extra >> 8), uint8_t(extra >> 16),
                                  uint8_t(extra >> 24)};
        out.insert(out.end(), token, token + 5);
    }
}

void putRun(std::vector<uint8_t> &out, Run kind, const uint8_t *bytes, size_t length)
{
    for (size_t done = 0; done < length;) {
        // Capping a piece at 2^30 keeps its length less 319 within the token's four-byte field.
        const size_t piece = std::min(length - done, MaxRun);
        putToken(out, kind, piece);
        if (kind == Run::Literal)
            out.insert(out.end(), bytes + done, bytes + done + piece);
        done += piece;
    }
}

} // namespace

void PackJournalBytes(std::span<const uint8_t> bytes, size_t recordSize, std::vector<uint8_t> &out)
{
    // Runs are found a 64-bit word at a time: record fields are whole words, and the search
    // is a small part of what the bytes cost to write and sync.
    const uint8_t *data = bytes.data();
    const size_t words = bytes.size() / 8;
    // 0 turns repeats off: they are compared word by word, so a record has to be a whole number of
    // words.
    const size_t back = recordSize % 8 == 0 ? recordSize / 8 : 0;
    auto word = [data](size_t index) {
        uint64_t value;
        // Copied out because the span need not be 8-byte aligned.
        std::memcpy(&value, data + 8 * index, 8);
        return value;
    };
    auto kindAt = [&](size_t index) {
        const uint64_t value = word(index);
        // Tested before zero, so a zero word under another zero word continues a repeat run
        // instead of splitting it.
        if (back != 0 && index >= back && value == word(index - back))
            return Run::Repeat;
        return value == 0 ? Run::Zeros : Run::Literal;
    };
    for (size_t first = 0; first < words;) {
        const Run kind = kindAt(first);
        size_t end = first + 1;
        // Most of a table's records repeat the record before: those runs go four words a step.
        if (kind == Run::Repeat) {
            // The bound keeps the 32-byte comparison within the whole words; the loop below
            // finishes the last few.
            while (end + 4 <= words && std::memcmp(data + 8 * end, data + 8 * (end - back), 32) == 0)
                end += 4;
        }
        while (end < words && kindAt(end) == kind)
            ++end;
        putRun(out, kind, data + 8 * first, 8 * (end - first));
        first = end;
    }
    if (bytes.size() > 8 * words)
        putRun(out, Run::Literal, data + 8 * words, bytes.size() - 8 * words);
}

// When this returns false, `out` may already be partly filled.
bool UnpackJournalBytes(std::span<const uint8_t> packed, size_t recordSize, std::span<uint8_t> out)
{
    size_t in = 0;
    size_t at = 0;
    while (in < packed.size()) {
        const uint8_t tag = packed[in++];
        uint64_t length = tag & 63u;
        if (length < 62) {
            length += 1;
        } else if (length == 62) {
            if (in == packed.size())
                return false;
            length = 63 + packed[in++];
        } else {
            if (packed.size() - in < 4)
                return false;
            length = TwoByteLengths + 1
                     + (uint32_t(packed[in]) | uint32_t(packed[in + 1]) << 8 | uint32_t(packed[in + 2]) << 16
                        | uint32_t(packed[in + 3]) << 24);
            in += 4;
        }
        // `at` never passes out.size(), so the subtraction cannot wrap, and the check precedes
        // every write.
        if (length > out.size() - at)
            return false;
        uint8_t *to = out.data() + at;
        switch (static_cast<Run>(tag >> 6)) {
        case Run::Literal:
            if (length > packed.size() - in)
                return false;
            std::memcpy(to, packed.data() + in, length);
            in += length;
            break;
        case Run::Zeros:
            std::memset(to, 0, length);
            break;
        case Run::Repeat:
            // The source must lie in output already written, and a record size of 0 would keep the
            // copy loop from ever advancing.
            if (recordSize == 0 || at < recordSize)
                return false;
            // A run longer than a record repeats what it has just written.
            for (size_t done = 0; done < length;) {
                // A piece no longer than a record cannot overlap its source, as memcpy requires.
                // With 8-byte records, a run of 24 is copied as three pieces, each reading the one
                // before.
                const size_t piece = std::min<size_t>(length - done, recordSize);
                std::memcpy(to + done, to + done - recordSize, piece);
                done += piece;
            }
            break;
        default:
            return false;
        }
        at += length;
    }
    // Too little output fails too, so empty input is valid only for an empty `out`.
    return at == out.size();
}

} // namespace arkelo

/*
 * Converts node names between QString and a record's Text field, which holds an unencrypted
 * eight-byte length followed by the UTF-16 text, zero-padded to 16-byte blocks and encrypted in
 * ECB mode. Decoding starts with a check of the recorded lengths, and the copies after it rely on
 * those bounds to stay inside their stack buffers. The batch decoder gathers the blocks of many
 * names for one decryption call and then hands out the text in the same record order.
 */
#include "NodeName.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <tuple>

namespace arkelo {
namespace {

uint64_t recordedByteLength(const TFileInfo &info)
{
    // Built up by shifts, least significant byte first, so the result does not depend on the
    // host's byte order.
    uint64_t byteLength = 0;
    for (int i = 0; i < 8; ++i)
        byteLength |= uint64_t(info.Text[i]) << (8 * i);
    return byteLength;
}

void toUtf16(const uint8_t *bytes, qsizetype units, char16_t *out)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, bytes, static_cast<size_t>(units) * 2);
    } else {
        for (qsizetype i = 0; i < units; ++i)
            out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
}

} // namespace

ArchiveError NodeNameCodec::encode(const QString &name, TFileInfo &info) const
{
    // Refused before `info` is touched, so a failed encode leaves the record as it was.
    if (name.size() > MaxNodeNameLength)
        return MakeArchiveError(ArchiveErrorCode::NameTooLong,
                                QStringLiteral("name of %1 characters exceeds %2").arg(name.size()).arg(MaxNodeNameLength));
    const auto byteLength = static_cast<uint64_t>(name.size()) * 2;
    // Rounds up to whole blocks: 8 characters (16 bytes) take 16, 9 take 32, and an empty name
    // takes none, which makes TextLen 8.
    const size_t cipherLength = (byteLength + 15) / 16 * 16;
    // Zeroed because the whole buffer is copied into the record, including the last block's
    // padding and the unused end.
    uint8_t text[NodeTextCapacity] = {};
    for (int i = 0; i < 8; ++i)
        text[i] = static_cast<uint8_t>(byteLength >> (8 * i));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        text[8 + 2 * i] = static_cast<uint8_t>(unit & 0xFF);
        text[8 + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    // The length in front stays in clear, which lets `check` judge a record without a key.
    EncryptBlocksEcb(m_encrypt, text + 8, text + 8, cipherLength / 16);
    std::memcpy(info.Text, text, sizeof text);
    info.TextLen = static_cast<uint16_t>(8 + cipherLength);
    return {};
}

ArchiveError NodeNameCodec::check(const TFileInfo &info)
{
    const int textLen = info.TextLen;
    if (textLen > NodeTextCapacity)
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("TextLen %1 exceeds %2").arg(textLen).arg(NodeTextCapacity));
    // This also keeps the subtraction below from going negative.
    if (textLen < 8 || (textLen - 8) % 16 != 0)
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("TextLen %1 is not 8 plus a multiple of 16").arg(textLen));
    const uint64_t byteLength = recordedByteLength(info);
    const int cipherLength = textLen - 8;
    // Compared as unsigned 64-bit values, so a huge recorded length cannot turn negative and pass.
    // With TextLen 24, lengths up to 16 are accepted.
    if (byteLength > static_cast<uint64_t>(cipherLength))
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("name length %1 exceeds its %2 encrypted bytes").arg(byteLength).arg(cipherLength));
    return {};
}

ArchiveError NodeNameCodec::decode(const TFileInfo &info, QString &name) const
{
    // On an error `name` keeps its old value.
    if (ArchiveError error = check(info))
        return error;
    uint8_t plain[NodeTextCapacity];
    DecryptBlocksEcb(m_decrypt, info.Text + 8, plain, static_cast<size_t>(info.TextLen - 8) / 16);
    // An odd byte length passes the check, and the division drops its last byte: 9 bytes give 4
    // units.
    const auto units = static_cast<qsizetype>(recordedByteLength(info) / 2);
    // An exact allocation: resize() on an empty string rounds its capacity up for growth.
    QString decoded(units, Qt::Uninitialized);
    toUtf16(plain, units, reinterpret_cast<char16_t *>(decoded.data()));
    name = std::move(decoded);
    return {};
}

// A record that fails the check leaves its entry in `names` untouched, and no error is returned
// for it.
void NodeNameCodec::decodeMany(std::span<const TFileInfo> records, std::span<QString> names) const
{
    assert(records.size() == names.size());
    // Enough names per pass to fill the widest pipeline several times over, few enough for
    // their blocks to sit on the stack and in the core's cache.
    constexpr size_t NamesPerPass = 64;
    uint8_t blocks[NamesPerPass * (NodeTextCapacity - 8)];
    for (size_t first = 0; first < records.size(); first += NamesPerPass) {
        const size_t last = std::min(records.size(), first + NamesPerPass);
        size_t gathered = 0;
        qsizetype sharedUnits = 0;
        int sharing = 0;
        std::array<bool, NamesPerPass> valid;
        for (size_t i = first; i < last; ++i) {
            valid[i - first] = !check(records[i]);
            if (!valid[i - first])
                continue;
            const size_t cipherLength = records[i].TextLen - 8u;
            // Valid records are packed back to back: TextLen 24 and then 40 land at offsets 0 and
            // 16 and make three blocks.
            std::memcpy(blocks + gathered, records[i].Text + 8, cipherLength);
            gathered += cipherLength;
            // Only names with text are counted, each with one unit more for its terminator: "abc"
            // and "de" need 7 units.
            if (const auto units = static_cast<qsizetype>(recordedByteLength(records[i]) / 2)) {
                sharedUnits += units + 1;
                ++sharing;
            }
        }
        DecryptBlocksEcb(m_decrypt, blocks, blocks, gathered / 16);

        // The pass's names share one allocation instead of taking one each, which cost more
        // than all the rest of a load. Each string points at its own '\0'-terminated slice
        // and holds one reference to the block: the block lives as long as any of them, and
        // changing one detaches it like any shared string.
        QTypedArrayData<char16_t> *block = nullptr;
        char16_t *text = nullptr;
        if (sharing > 0) {
            std::tie(block, text) = QTypedArrayData<char16_t>::allocate(sharedUnits);
            // The count must equal the number of strings built on the block below, since
            // constructing them does not raise it. Too high and the block is never freed; too low
            // and it is freed while still in use.
            block->ref_.storeRelaxed(sharing);
        }
        size_t offset = 0;
        for (size_t i = first; i < last; ++i) {
            if (!valid[i - first])
                continue;
            const auto units = static_cast<qsizetype>(recordedByteLength(records[i]) / 2);
            if (units == 0) {
                // Built the way `decode` builds an empty name, and without taking a reference to
                // the block.
                names[i] = QString(0, Qt::Uninitialized);
            } else {
                toUtf16(blocks + offset, units, text);
                text[units] = u'\0';
                names[i] = QString(QString::DataPointer(block, text, units));
                text += units + 1;
            }
            // Moves by the encrypted length, for empty names too: a record with length 0 may still
            // have put blocks in the buffer, and skipping them would shift every later name.
            offset += records[i].TextLen - 8u;
        }
    }
}

ArchiveError EncodeNodeName(const QString &name, TFileInfo &info, const ArchiveKeys &keys)
{
    return NodeNameCodec(keys).encode(name, info);
}

// Builds a codec from `keys` on every call, so a loop over many records is better served by one
// codec kept across it.
ArchiveError DecodeNodeName(const TFileInfo &info, const ArchiveKeys &keys, QString &name)
{
    return NodeNameCodec(keys).decode(info, name);
}

} // namespace arkelo

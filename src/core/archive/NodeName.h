#pragma once

// Node names are stored as a sized blob in the record's Text: the 8-byte little-endian byte
// length of the UTF-16LE name, then its AES-128 ECB ciphertext under the name key, the last
// block zero-padded. A name of n code units takes 8 + 16 * ceil(2n / 16) bytes, so at most
// 264 code units fit the 550-byte Text (TextLen 536).

#include "ArchiveError.h"
#include "ArchiveFormat.h"
#include "core/crypto/ArchiveKeys.h"

#include <QString>

#include <span>

namespace arkelo {

// Encodes `name` into info.Text and info.TextLen, zeroing the rest of Text. A name longer
// than MaxNodeNameLength leaves the record unchanged and gives NameTooLong.
ArchiveError EncodeNodeName(const QString &name, TFileInfo &info, const ArchiveKeys &keys);

// Decodes the first TextLen bytes of info.Text. Keys of a wrong password give meaningless text and
// no error. A damaged record gives DamagedRecord: TextLen above 550, below 8 or not 8 plus a
// multiple of 16, or a recorded length larger than the ciphertext.
ArchiveError DecodeNodeName(const TFileInfo &info, const ArchiveKeys &keys, QString &name);

// The same for many records; the keys must outlive the codec.
class NodeNameCodec {
public:
    explicit NodeNameCodec(const ArchiveKeys &keys) : m_encrypt(keys.nameEncrypt()), m_decrypt(keys.nameDecrypt()) {}
    ArchiveError encode(const QString &name, TFileInfo &info) const;
    ArchiveError decode(const TFileInfo &info, QString &name) const;

    // The DamagedRecord cases of decode, without decoding.
    static ArchiveError check(const TFileInfo &info);
    // Decodes the names of the records that pass check() into names[i] (the spans are of
    // equal length), leaving the others' alone. The blocks of many names go through the
    // cipher together, which keeps its pipeline full where a name of one to three blocks
    // would leave it idle.
    void decodeMany(std::span<const TFileInfo> records, std::span<QString> names) const;

private:
    const TAESEncryptSchedule &m_encrypt;
    const TAESDecryptSchedule &m_decrypt;
};

} // namespace arkelo

#include "NodeName.h"

#include "core/crypto/KeyRules.h"

#include <cstring>

namespace arkelo {
namespace {

std::u16string toU16(const QString &text)
{
    return text.toStdU16String();
}

} // namespace

NodeNameCodec::NodeNameCodec(const QString &password)
{
    // The name key is the sized-blob key at 16 bytes, so these schedules give exactly the
    // bytes of EncryptSizedStream / DecryptSizedStream with selector 0.
    const TAESKey128 key = MakeNameKey(toU16(password));
    m_encrypt = ExpandAesEncryptKey(key);
    m_decrypt = ExpandAesDecryptKey(key);
}

ArchiveError NodeNameCodec::encode(const QString &name, TFileInfo &info) const
{
    if (name.size() > MaxNodeNameLength)
        return MakeArchiveError(ArchiveErrorCode::NameTooLong,
                                QStringLiteral("name of %1 characters exceeds %2").arg(name.size()).arg(MaxNodeNameLength));
    const auto byteLength = static_cast<uint64_t>(name.size()) * 2;
    const size_t cipherLength = (byteLength + 15) / 16 * 16;
    uint8_t text[NodeTextCapacity] = {};
    for (int i = 0; i < 8; ++i)
        text[i] = static_cast<uint8_t>(byteLength >> (8 * i));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        text[8 + 2 * i] = static_cast<uint8_t>(unit & 0xFF);
        text[8 + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    EncryptBlocksEcb(m_encrypt, text + 8, text + 8, cipherLength / 16);
    std::memcpy(info.Text, text, sizeof text);
    info.TextLen = static_cast<uint16_t>(8 + cipherLength);
    return {};
}

ArchiveError NodeNameCodec::decode(const TFileInfo &info, QString &name) const
{
    const int textLen = info.TextLen;
    if (textLen > NodeTextCapacity)
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("TextLen %1 exceeds %2").arg(textLen).arg(NodeTextCapacity));
    if (textLen < 8 || (textLen - 8) % 16 != 0)
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("TextLen %1 is not 8 plus a multiple of 16").arg(textLen));
    uint64_t byteLength = 0;
    for (int i = 0; i < 8; ++i)
        byteLength |= uint64_t(info.Text[i]) << (8 * i);
    const int cipherLength = textLen - 8;
    if (byteLength > static_cast<uint64_t>(cipherLength))
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("name length %1 exceeds its %2 encrypted bytes").arg(byteLength).arg(cipherLength));
    uint8_t plain[NodeTextCapacity];
    DecryptBlocksEcb(m_decrypt, info.Text + 8, plain, static_cast<size_t>(cipherLength / 16));
    const auto units = static_cast<qsizetype>(byteLength / 2);
    // An exact allocation: resize() on an empty string rounds its capacity up for growth.
    QString decoded(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(decoded.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = static_cast<char16_t>(plain[2 * i] | (plain[2 * i + 1] << 8));
    name = std::move(decoded);
    return {};
}

ArchiveError EncodeNodeName(const QString &name, TFileInfo &info, const QString &password)
{
    return NodeNameCodec(password).encode(name, info);
}

ArchiveError DecodeNodeName(const TFileInfo &info, const QString &password, QString &name)
{
    return NodeNameCodec(password).decode(info, name);
}

} // namespace arkelo

/*
 * Converts the archive header and the node records between their little-endian bytes and structs,
 * and builds the starting values of new ones. Numeric fields go through one visitor per structure,
 * which a Reader or a Writer walks with the same offsets; byte arrays, the digest and padding are
 * copied beside it. Parsing validates nothing, so callers have to check counts, positions and
 * lengths themselves.
 */
#include "ArchiveFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace arkelo {
namespace {

template <typename T>
T getLE(const uint8_t *p)
{
    using U = std::make_unsigned_t<T>;
    // Assembled in the unsigned type, each byte widened before its shift: an 8-byte field shifts
    // by up to 56 bits, too far for an int. The bytes E8 03 00 00 give 0xE8 + 0x300 = 1000.
    U value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<U>(value | static_cast<U>(U(p[i]) << (8 * i)));
    return static_cast<T>(value);
}

template <typename T>
void putLE(uint8_t *p, T value)
{
    using U = std::make_unsigned_t<T>;
    // The unsigned copy makes the shifts independent of sign; a 32-bit -1 becomes four bytes FF.
    const U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Reads or writes each field at its own offset; one list serves both directions so the two
// can never disagree.
template <typename Header, typename Bytes, typename Field>
void visitHeader(Header &h, Bytes *b, Field field)
{
    // How many bytes are moved follows from the type of the field, so changing a member's type
    // changes the file format.
    field(b + 16, h.NodeCount);
    field(b + 24, h.NodeTablePosition);
    field(b + 32, h.DataStartPosition);
    field(b + 56, h.Value56);
}

template <typename Record, typename Bytes, typename Field>
void visitFileInfo(Record &r, Bytes *b, Field field)
{
    // Bytes 94 and 95, the text at 128 and the two bytes at 678 are not in this list;
    // ParseFileInfo and SerializeFileInfo each copy them on their own, and both must be kept in
    // step.
    field(b + 0, r.Level);
    field(b + 4, r.ImageIndex);
    field(b + 8, r.LargeIndex);
    field(b + 12, r.SmallIndex);
    field(b + 16, r.Duration);
    field(b + 24, r.FilePostion);
    field(b + 32, r.FileSize);
    field(b + 40, r.FileEncryptSize);
    field(b + 48, r.ThumbPostion);
    field(b + 56, r.ThumbSize);
    field(b + 60, r.ThumbEncryptSize);
    field(b + 64, r.VideoPhotoPostion);
    field(b + 72, r.VideoPhotoSize);
    field(b + 76, r.VideoPhotoEncryptSize);
    field(b + 80, r.ImageWidth);
    field(b + 84, r.ImageHeight);
    field(b + 88, r.FileCRC32);
    field(b + 92, r.TextLen);
    field(b + 96, r.Reserve1);
    field(b + 104, r.Reserve2);
    field(b + 112, r.Reserve3);
    field(b + 120, r.Reserve4);
}

// The call operator is a template so that one object serves fields of different widths; T is
// deduced from the member passed in.
struct Reader {
    template <typename T>
    void operator()(const uint8_t *p, T &value) const { value = getLE<T>(p); }
};

struct Writer {
    template <typename T>
    void operator()(uint8_t *p, const T &value) const { putLE<T>(p, value); }
};

} // namespace

TArchiveHeader ParseHeader(std::span<const uint8_t, ArchiveHeaderSize> bytes)
{
    TArchiveHeader header{};
    const uint8_t *b = bytes.data();
    std::memcpy(header.Signature, b, 16);
    std::memcpy(header.Reserved40, b + 40, 16);
    std::memcpy(header.Reserved64, b + 64, 16);
    std::memcpy(header.Reserved80, b + 80, 2);
    // Units are read one by one for the byte order. The last, at 82 + 62 = 144, ends right where
    // the reserved bytes at 146 begin.
    for (int i = 0; i < 32; ++i)
        header.PasswordDigest[i] = getLE<char16_t>(b + 82 + 2 * i);
    std::memcpy(header.Reserved146, b + 146, 126);
    visitHeader(header, b, Reader{});
    return header;
}

// Must mirror ParseHeader. Together the copies and the visitor cover all 272 bytes, so reserved
// bytes that were read are written back unchanged.
void SerializeHeader(const TArchiveHeader &header, std::span<uint8_t, ArchiveHeaderSize> bytes)
{
    uint8_t *b = bytes.data();
    std::memcpy(b, header.Signature, 16);
    std::memcpy(b + 40, header.Reserved40, 16);
    std::memcpy(b + 64, header.Reserved64, 16);
    std::memcpy(b + 80, header.Reserved80, 2);
    for (int i = 0; i < 32; ++i)
        putLE<char16_t>(b + 82 + 2 * i, header.PasswordDigest[i]);
    std::memcpy(b + 146, header.Reserved146, 126);
    visitHeader(header, b, Writer{});
}

// TextLen is taken as stored, even when it exceeds the 550 bytes of Text; it needs a check before
// it is used as a length.
TFileInfo ParseFileInfo(std::span<const uint8_t, FileInfoSize> bytes)
{
    TFileInfo info{};
    const uint8_t *b = bytes.data();
    visitFileInfo(info, b, Reader{});
    info.Reserved94 = b[94];
    info.Padding95 = b[95];
    std::memcpy(info.Text, b + 128, NodeTextCapacity);
    std::memcpy(info.Padding678, b + 678, 2);
    return info;
}

void SerializeFileInfo(const TFileInfo &info, std::span<uint8_t, FileInfoSize> bytes)
{
    // The record's layout is the file's (asserted field by field in the header).
    if constexpr (std::endian::native == std::endian::little) {
        // On a little-endian host the struct in memory already equals the slot, padding members
        // included, so one copy does. A member moved or resized would change the file.
        std::memcpy(bytes.data(), &info, FileInfoSize);
        return;
    }
    // Reached only on hosts of another byte order. It has to give the same bytes as the copy
    // above.
    uint8_t *b = bytes.data();
    visitFileInfo(info, b, Writer{});
    b[94] = info.Reserved94;
    b[95] = info.Padding95;
    std::memcpy(b + 128, info.Text, NodeTextCapacity);
    std::memcpy(b + 678, info.Padding678, 2);
}

// The reserved bytes stay zero from the initialiser. The count of 0 is for the caller to set once
// it knows its nodes, as CreateArchive does.
TArchiveHeader NewArchiveHeader(const std::array<char16_t, 32> &passwordDigest)
{
    TArchiveHeader header{};
    std::copy(ArchiveSignature.begin(), ArchiveSignature.end(), header.Signature);
    header.NodeCount = 0;
    header.NodeTablePosition = NodeTablePosition;
    header.DataStartPosition = DataStartPosition;
    header.Value56 = 1000;
    std::copy(passwordDigest.begin(), passwordDigest.end(), header.PasswordDigest);
    return header;
}

bool HasArchiveSignature(const TArchiveHeader &header)
{
    return std::equal(ArchiveSignature.begin(), ArchiveSignature.end(), header.Signature);
}

namespace {
// The fields from FilePostion to ImageHeight, all set to -1.
void setPayloadFieldsAbsent(TFileInfo &info)
{
    // -1 marks a payload as absent. Zero would not do, as new item records start with zero in
    // their file and thumbnail fields.
    info.FilePostion = -1;
    info.FileSize = -1;
    info.FileEncryptSize = -1;
    info.ThumbPostion = -1;
    info.ThumbSize = -1;
    info.ThumbEncryptSize = -1;
    info.VideoPhotoPostion = -1;
    info.VideoPhotoSize = -1;
    info.VideoPhotoEncryptSize = -1;
    info.ImageWidth = -1;
    info.ImageHeight = -1;
}
} // namespace

// Level and the name stay zero here; CreateArchive has EncodeNodeName complete the record.
// Duration is 0 for the root but -1 for a folder.
TFileInfo NewRootRecord()
{
    TFileInfo info{};
    info.ImageIndex = static_cast<int32_t>(ItemKind::ArchiveRoot);
    info.LargeIndex = -1;
    info.SmallIndex = -1;
    info.Duration = 0;
    setPayloadFieldsAbsent(info);
    info.FileCRC32 = 0xFFFFFFFF;
    return info;
}

TFileInfo NewFolderRecord()
{
    TFileInfo info{};
    info.ImageIndex = static_cast<int32_t>(ItemKind::Folder);
    info.LargeIndex = -1;
    info.SmallIndex = -1;
    info.Duration = -1;
    setPayloadFieldsAbsent(info);
    info.FileCRC32 = 0xFFFFFFFF;
    return info;
}

// Does not use setPayloadFieldsAbsent: the file and thumbnail positions and sizes start at 0, as
// does Duration, and only the video photo and the image dimensions are -1.
TFileInfo NewItemRecord(ItemKind kind)
{
    TFileInfo info{};
    info.ImageIndex = static_cast<int32_t>(kind);
    info.LargeIndex = -1;
    info.SmallIndex = -1;
    info.VideoPhotoPostion = -1;
    info.VideoPhotoSize = -1;
    info.VideoPhotoEncryptSize = -1;
    info.ImageWidth = -1;
    info.ImageHeight = -1;
    info.FileCRC32 = 0xFFFFFFFF;
    return info;
}

} // namespace arkelo

#pragma once

// The on-disk layout of an archive (.lkbx): the 272-byte header, the node table area of
// 20000 slots of 680 bytes, and the payload area that grows at the end of the file.
//
//   offset 0            header (TArchiveHeader)
//   offset 272          node table: NodeCount records in pre-order, then unused slots
//   offset 13,600,272   payload: item regions, appended in the order items are added
//
// Every integer in the file is little-endian. The structs below mirror the layout byte for
// byte (the static_asserts pin every offset), but they are never copied to or from disk as
// raw memory: ParseHeader/SerializeHeader and ParseFileInfo/SerializeFileInfo convert field
// by field, so the file format does not depend on the host's byte order or padding rules.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace arkelo {

inline constexpr int MaxArchiveNodes = 20000;
// 65,535 AES blocks: the unit in which content is read, checksummed and encrypted.
inline constexpr int64_t ContentChunkSize = 1048560;

inline constexpr int64_t ArchiveHeaderSize = 272;
inline constexpr int64_t FileInfoSize = 680;
inline constexpr int64_t NodeTablePosition = ArchiveHeaderSize;
inline constexpr int64_t NodeTableAreaSize = MaxArchiveNodes * FileInfoSize;
inline constexpr int64_t DataStartPosition = NodeTablePosition + NodeTableAreaSize;  // 13,600,272
// A record's name area and the longest name that fits it (TextLen 536).
inline constexpr int NodeTextCapacity = 550;
inline constexpr int MaxNodeNameLength = 264;

inline constexpr std::array<uint8_t, 16> ArchiveSignature = {
    0x3C, 0x7A, 0x5B, 0x2E, 0xF0, 0x93, 0x8B, 0x6D, 0xD5, 0x9E, 0xA3, 0x7C, 0x4B, 0xF0, 0x98, 0x2E};

// The value of a record's ImageIndex. Kinds 0 and 1 are containers, 2 to 6 items.
enum class ItemKind : int32_t {
    ArchiveRoot = 0,
    Folder = 1,
    Video = 2,
    Photo = 3,
    Audio = 4,
    Text = 5,
    Other = 6,
};

constexpr bool IsItemImageIndex(int32_t imageIndex) { return imageIndex >= 2; }
// Whether the ImageIndex is one of the kinds above.
constexpr bool IsKnownImageIndex(int32_t imageIndex)
{
    return imageIndex >= int32_t(ItemKind::ArchiveRoot) && imageIndex <= int32_t(ItemKind::Other);
}

struct TArchiveHeader {
    uint8_t Signature[16];          // not verified on open
    int64_t NodeCount;              // readers use the low 32 bits, signed
    int64_t NodeTablePosition;      // 272 in every archive
    int64_t DataStartPosition;      // 13,600,272; written, never read
    uint8_t Reserved40[16];
    int64_t Value56;                // 1000 at creation; never read
    uint8_t Reserved64[16];
    uint8_t Reserved80[2];
    char16_t PasswordDigest[32];    // 32 hexadecimal digits, UTF-16LE, no terminator
    uint8_t Reserved146[126];
};

static_assert(sizeof(TArchiveHeader) == ArchiveHeaderSize);
static_assert(offsetof(TArchiveHeader, NodeCount) == 16);
static_assert(offsetof(TArchiveHeader, NodeTablePosition) == 24);
static_assert(offsetof(TArchiveHeader, DataStartPosition) == 32);
static_assert(offsetof(TArchiveHeader, Reserved40) == 40);
static_assert(offsetof(TArchiveHeader, Value56) == 56);
static_assert(offsetof(TArchiveHeader, Reserved64) == 64);
static_assert(offsetof(TArchiveHeader, Reserved80) == 80);
static_assert(offsetof(TArchiveHeader, PasswordDigest) == 82);
static_assert(offsetof(TArchiveHeader, Reserved146) == 146);

// NodeCount as readers use it: its low 32 bits, signed.
constexpr int32_t RecordCountOf(const TArchiveHeader &header)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(header.NodeCount)));
}

// The node record: one per node (root, folder, item). -1 marks an absent value.
struct TFileInfo {
    int32_t Level;                  // depth; written by SaveNodeTable
    int32_t ImageIndex;             // ItemKind
    int32_t LargeIndex;             // run-time only; -1 after load
    int32_t SmallIndex;             // run-time only; -1 after load
    int64_t Duration;               // microseconds
    int64_t FilePostion;            // content region
    int64_t FileSize;               // plaintext bytes
    int64_t FileEncryptSize;        // 16 * ceil(FileSize / 16)
    int64_t ThumbPostion;
    int32_t ThumbSize;
    int32_t ThumbEncryptSize;
    int64_t VideoPhotoPostion;
    int32_t VideoPhotoSize;
    int32_t VideoPhotoEncryptSize;
    int32_t ImageWidth;
    int32_t ImageHeight;
    uint32_t FileCRC32;
    uint16_t TextLen;               // bytes of the encoded name at the start of Text
    uint8_t Reserved94;
    uint8_t Padding95;
    int64_t Reserve1;
    int64_t Reserve2;
    int64_t Reserve3;
    int64_t Reserve4;
    uint8_t Text[NodeTextCapacity]; // the encoded name, zero after TextLen
    uint8_t Padding678[2];
};
using PFileInfo = TFileInfo *;

static_assert(sizeof(TFileInfo) == FileInfoSize);
static_assert(offsetof(TFileInfo, ImageIndex) == 4);
static_assert(offsetof(TFileInfo, LargeIndex) == 8);
static_assert(offsetof(TFileInfo, SmallIndex) == 12);
static_assert(offsetof(TFileInfo, Duration) == 16);
static_assert(offsetof(TFileInfo, FilePostion) == 24);
static_assert(offsetof(TFileInfo, FileSize) == 32);
static_assert(offsetof(TFileInfo, FileEncryptSize) == 40);
static_assert(offsetof(TFileInfo, ThumbPostion) == 48);
static_assert(offsetof(TFileInfo, ThumbSize) == 56);
static_assert(offsetof(TFileInfo, ThumbEncryptSize) == 60);
static_assert(offsetof(TFileInfo, VideoPhotoPostion) == 64);
static_assert(offsetof(TFileInfo, VideoPhotoSize) == 72);
static_assert(offsetof(TFileInfo, VideoPhotoEncryptSize) == 76);
static_assert(offsetof(TFileInfo, ImageWidth) == 80);
static_assert(offsetof(TFileInfo, ImageHeight) == 84);
static_assert(offsetof(TFileInfo, FileCRC32) == 88);
static_assert(offsetof(TFileInfo, TextLen) == 92);
static_assert(offsetof(TFileInfo, Reserved94) == 94);
static_assert(offsetof(TFileInfo, Padding95) == 95);
static_assert(offsetof(TFileInfo, Reserve1) == 96);
static_assert(offsetof(TFileInfo, Reserve4) == 120);
static_assert(offsetof(TFileInfo, Text) == 128);
static_assert(offsetof(TFileInfo, Padding678) == 678);

// Field-by-field conversion to and from the little-endian bytes of the file. Parsing takes
// any bytes; nothing is validated here (see the loaders for what a reader checks).
TArchiveHeader ParseHeader(std::span<const uint8_t, ArchiveHeaderSize> bytes);
void SerializeHeader(const TArchiveHeader &header, std::span<uint8_t, ArchiveHeaderSize> bytes);
TFileInfo ParseFileInfo(std::span<const uint8_t, FileInfoSize> bytes);
void SerializeFileInfo(const TFileInfo &info, std::span<uint8_t, FileInfoSize> bytes);

// The header of a new archive: zero, then Signature, NodeCount 0, the value 1000 at offset
// 56, the table and data positions and the digest (32 hexadecimal digits).
TArchiveHeader NewArchiveHeader(const std::array<char16_t, 32> &passwordDigest);
// The Signature is ArchiveSignature (only verify and the header check look at it).
bool HasArchiveSignature(const TArchiveHeader &header);

// Records as they are first made; every byte not named is zero.
// Root: Level 0, kind 0, Duration 0, FilePostion..ImageHeight -1, FileCRC32 FFFFFFFF.
TFileInfo NewRootRecord();
// Folder: kind 1, LargeIndex..ImageHeight (Duration included) -1, FileCRC32 FFFFFFFF.
TFileInfo NewFolderRecord();
// Item before import: the kind, LargeIndex/SmallIndex -1, Duration..ThumbEncryptSize 0,
// VideoPhoto* and ImageWidth/ImageHeight -1, FileCRC32 FFFFFFFF.
TFileInfo NewItemRecord(ItemKind kind);

// a + b, held at the end of the range it would leave: a hostile table may carry absurd sizes.
constexpr int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// 16 * ceil(size / 16): the length of the content region of a plaintext of `size` bytes.
constexpr int64_t ContentRegionSize(int64_t size) { return (size + 15) / 16 * 16; }

} // namespace arkelo

#pragma once

// What no reader may use in an archive's header or node records, checked as the table loads
// (NodeTable.h): readers step over it and say so, and no writer may touch such an archive,
// since a table saved over damage would make it part of every later state.

#include "ArchiveError.h"
#include "ArchiveFormat.h"

namespace arkelo {

// DamagedHeader for a Signature that is not an archive's or a DataStartPosition other than
// 13,600,272; ShortFile for a file of `fileSize` bytes that does not hold the node table area.
ArchiveError HeaderDamage(const TArchiveHeader &header, int64_t fileSize);

// DamagedRecord for a kind (ImageIndex) other than 0 to 6, and for an item a content,
// thumbnail or preview region that is not the size its record gives or lies outside the
// payload area; ShortFile for one that ends past the end of the file. The message names
// the record ("node 7: kind (ImageIndex) 9 is not 0 to 6").
ArchiveError RecordDamage(const TFileInfo &info, int record, int64_t fileSize);

} // namespace arkelo

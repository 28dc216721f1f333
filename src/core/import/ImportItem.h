#pragma once

// The import of one file: the regions of its item appended at the end of the archive in the
// format's order (thumbnail, preview picture, content) and its record filled. A photo is
// stored within the maximum photo size with a thumbnail; video and audio are probed through
// the media pack for their length and, when they have a picture stream, get a PNG preview
// of the first frame and a BMP thumbnail; every kind's content is encrypted in chunks with
// its running CRC-32.

#include "PhotoImport.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/ContentWriter.h"
#include "core/file/Stream.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace arkelo {

class PhotoPrefetch;

struct ImportSettings {
    PhotoLimit maxPhoto;      // MaxPhotoWidth x MaxPhotoHeight
    QString mediaPackFolder;  // where the media pack loads from; empty = MediaPackFolder()
};

// Errors after which only the file in hand failed and a batch goes on with the next one:
// PhotoUndecodable, MediaPackMissing and MediaUnreadable.
bool IsFileOnlyFailure(ArchiveErrorCode code);

class ItemImporter {
public:
    ItemImporter(std::shared_ptr<const ArchiveKeys> keys, const ImportSettings &settings);
    ItemImporter(const ItemImporter &) = delete;
    ItemImporter &operator=(const ItemImporter &) = delete;
    ~ItemImporter();

    // Photo files that are to be imported next, in order: they are prepared ahead on every
    // core (PhotoPrefetch.h). A photo imported without being expected is prepared in turn.
    void expectPhotos(const QStringList &paths);

    // Appends the regions of `sourcePath` at the end of `archive` as the kind in
    // info.ImageIndex asks and fills the record's region, size, length and CRC-32 fields.
    // On error the bytes already appended stay (the batch cuts them away).
    ArchiveError EncryptFromFile256(FileStream &archive, const QString &sourcePath, TFileInfo &info,
                                    const ContentProgress &progress = {});

private:
    ArchiveError appendPhoto(FileStream &archive, const QString &sourcePath, TFileInfo &info, const ContentProgress &progress);
    // Throws MediaPackMissing or MediaUnreadable, or Cancelled when `cancel` (may be null) was
    // set while the file was opened; a file without a picture gets none.
    void appendMediaPictures(FileStream &archive, const QString &sourcePath, TFileInfo &info,
                             const std::atomic<bool> *cancel);

    std::shared_ptr<const ArchiveKeys> m_keys;
    ImportSettings m_settings;
    ContentWriter m_content;
    std::unique_ptr<PhotoPrefetch> m_prefetch;  // made by the first expectPhotos()
};

} // namespace arkelo

/*
 * Appends the regions of one imported file to the end of an archive and notes their positions and
 * sizes in its record. EncryptFromFile256 branches on the kind: a photo comes from the prefetch or
 * is prepared on the spot, video and audio go through the decoder first, and other kinds go
 * straight to the content writer. Pictures are appended before the content, each at the archive's
 * end at that moment. Failures travel as returned errors or as exceptions, which
 * EncryptFromFile256 turns into returned errors.
 */
#include "ImportItem.h"

#include "MediaPictures.h"
#include "PhotoPrefetch.h"
#include "core/archive/EngineErrors.h"
#include "core/crypto/AES.h"
#include "core/media/FFDecoder.h"
#include "core/media/MediaPack.h"

#include <QFileInfo>

#include <limits>

namespace arkelo {

namespace {

// Where an encrypted picture landed: `size` counts its plaintext bytes, `encryptSize` the bytes it
// takes up in the archive.
struct AppendedBlob {
    int64_t position;
    int32_t size;
    int32_t encryptSize;
};

AppendedBlob appendSizedBlob(FileStream &archive, const QByteArray &bytes, const ArchiveKeys &keys)
{
    // Checked before anything is written, so a refused picture leaves the archive as it was. The
    // casts to int32_t below rely on it; the margin of 32 leaves the encrypted size some room to
    // exceed the plain one.
    if (bytes.size() > std::numeric_limits<int32_t>::max() - 32)
        Fail(ArchiveErrorCode::RunTime, QStringLiteral("a picture of %1 bytes is too large for an item record").arg(bytes.size()));
    SpanStream source(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());
    // Read before the write: it is both the blob's position and the base from which the archive's
    // growth, the encrypted size, is measured.
    const int64_t position = archive.size();
    archive.setPosition(position);
    EncryptSizedStream(source, archive, keys.pictureEncrypt());
    return {position, static_cast<int32_t>(bytes.size()), static_cast<int32_t>(archive.size() - position)};
}

} // namespace

bool IsFileOnlyFailure(ArchiveErrorCode code)
{
    return code == ArchiveErrorCode::PhotoUndecodable || code == ArchiveErrorCode::MediaPackMissing
        || code == ArchiveErrorCode::MediaUnreadable;
}

// Members are initialized in the order the class declares them, so m_keys copies the pointer
// before m_content moves it away. Declaring m_content first would leave m_keys null.
ItemImporter::ItemImporter(std::shared_ptr<const ArchiveKeys> keys, const ImportSettings &settings)
    : m_keys(keys)
    , m_settings(settings)
    , m_content(std::move(keys))
{
}

// Defined here because the header only forward-declares PhotoPrefetch, and unique_ptr needs the
// complete type to delete it.
ItemImporter::~ItemImporter() = default;

void ItemImporter::expectPhotos(const QStringList &paths)
{
    // An empty list returns before the prefetch exists, so that no worker threads are started for
    // nothing.
    if (paths.isEmpty())
        return;
    if (!m_prefetch)
        m_prefetch = std::make_unique<PhotoPrefetch>(m_settings.maxPhoto);
    m_prefetch->expect(paths);
}

ArchiveError ItemImporter::EncryptFromFile256(FileStream &archive, const QString &sourcePath, TFileInfo &info,
                                              const ContentProgress &progress)
{
    try {
        switch (static_cast<ItemKind>(info.ImageIndex)) {
        case ItemKind::Photo:
            return appendPhoto(archive, sourcePath, info, progress);
        case ItemKind::Video:
        case ItemKind::Audio:
            // Throws on failure, which skips the content append below.
            appendMediaPictures(archive, sourcePath, info, progress.cancel);
            break;
        default:
            break;
        }
        return m_content.append(archive, sourcePath, info, progress);
    } catch (...) {
        // The boundary for exceptions: whatever the helpers throw reaches the caller as an
        // ArchiveError.
        return ErrorFromCurrentException();
    }
}

ArchiveError ItemImporter::appendPhoto(FileStream &archive, const QString &sourcePath, TFileInfo &info,
                                       const ContentProgress &progress)
{
    // Nothing comes back when there is no prefetch or the path is not among those still expected;
    // the photo is then prepared on this thread.
    std::optional<PreparedPhoto> prepared = m_prefetch ? m_prefetch->take(sourcePath) : std::nullopt;
    if (!prepared)
        prepared = PreparePhoto(sourcePath, m_settings.maxPhoto);
    // Tested first because a failed read leaves `photo` empty too, and would otherwise be reported
    // as an undecodable picture.
    if (prepared->error)
        return prepared->error;
    const std::optional<ImportedPhoto> &photo = prepared->photo;
    const QSize refusedSize = prepared->refusedSize;
    // A default QSize is invalid, so a valid one means that the header was readable but the
    // picture too big. The limit in the message is a whole division: 268435456 / 1000000 gives
    // 268.
    if (!photo && refusedSize.isValid())
        return MakeArchiveError(ArchiveErrorCode::PhotoUndecodable,
                                QStringLiteral("\"%1\" is too large: a picture of %2 x %3 pixels, more than the %4 megapixels a photo may have")
                                    .arg(sourcePath)
                                    .arg(refusedSize.width())
                                    .arg(refusedSize.height())
                                    .arg(MaxPhotoPixels / 1000000));
    if (!photo)
        return MakeArchiveError(ArchiveErrorCode::PhotoUndecodable,
                                QStringLiteral("\"%1\" is not a BMP, GIF, JPEG or PNG picture that can be decoded").arg(sourcePath));
    // Every refusal of the photo itself has returned by now, so nothing is appended for a photo
    // that cannot be used.
    const AppendedBlob thumbnail = appendSizedBlob(archive, photo->thumbnail, *m_keys);
    info.ThumbPostion = thumbnail.position;
    info.ThumbSize = thumbnail.size;
    info.ThumbEncryptSize = thumbnail.encryptSize;
    info.ImageWidth = photo->size.width();
    info.ImageHeight = photo->size.height();
    // The view does not own the bytes; `prepared` holds them until the append returns.
    return m_content.append(archive, QByteArrayView(photo->stored), info, progress);
}

void ItemImporter::appendMediaPictures(FileStream &archive, const QString &sourcePath, TFileInfo &info,
                                       const std::atomic<bool> *cancel)
{
    const QString folder = m_settings.mediaPackFolder.isEmpty() ? MediaPackFolder() : m_settings.mediaPackFolder;
    QString reason;
    // The pack is loaded only when its libraries are not in yet, so later media files skip this
    // step.
    if (!TFFDecoder::AVLibLoaded() && !LoadMediaPack(folder, &reason))
        Fail(ArchiveErrorCode::MediaPackMissing, QStringLiteral("the media pack cannot be loaded from %1: %2").arg(folder, reason));
    TFFDecoder decoder;
    const bool loaded = decoder.LoadFile(sourcePath, cancel);
    // An open the cancel stopped looks like a damaged file, which fails this file alone; the
    // batch must stop. (A first frame it stopped is left to the content's own cancel.)
    if (cancel && *cancel)
        Fail(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
    if (!loaded)
        Fail(ArchiveErrorCode::MediaUnreadable, QStringLiteral("\"%1\": the media pack cannot read this file").arg(sourcePath));
    const int64_t duration = decoder.FileStreamInfo().Duration;
    // The record marks an unknown length with -1, not with the decoder's own NoMediaTime.
    info.Duration = duration == NoMediaTime ? -1 : duration;

    QImage frame;
    // Stops at the first step that fails. None of these failures is an error: the item keeps its
    // duration and goes on without pictures.
    const bool hasFrame = decoder.VideoStreamCount() > 0 && decoder.Decode(-1) && decoder.CopyToBitmap(frame);
    decoder.CloseFile();
    if (!hasFrame)
        return;
    // Both pictures are encoded before the first append, so a failed encoding throws with the
    // archive still unchanged.
    const MediaPictures pictures = MakeMediaPictures(frame);
    info.ImageWidth = frame.width();
    info.ImageHeight = frame.height();
    const AppendedBlob preview = appendSizedBlob(archive, pictures.preview, *m_keys);
    info.VideoPhotoPostion = preview.position;
    info.VideoPhotoSize = preview.size;
    info.VideoPhotoEncryptSize = preview.encryptSize;
    const AppendedBlob thumbnail = appendSizedBlob(archive, pictures.thumbnail, *m_keys);
    info.ThumbPostion = thumbnail.position;
    info.ThumbSize = thumbnail.size;
    info.ThumbEncryptSize = thumbnail.encryptSize;
}

} // namespace arkelo

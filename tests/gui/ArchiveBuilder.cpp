/*
 * Makes encrypted archives with known contents for the window tests. The constructor creates the
 * archive file and fills m_tree; item() then encrypts its content and pictures onto the end of
 * that file, notes their positions and sizes in a record, encodes the name into it and adds the
 * node to the tree. The tree is written to the file by save(), so it has to be called after the
 * last folder or item. The password given at the start serves the contents, pictures and names
 * alike.
 */
#include "ArchiveBuilder.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/crypto/AES.h"
#include "core/crypto/KeyRules.h"
#include "core/file/Stream.h"
#include "core/crypto/UnitCrc32.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace arkelo::test {

QImage SolidImage(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ArchiveBuilder::ArchiveBuilder(const QString &path, const QString &password)
    : m_path(path), m_password(password)
{
    // EXPECT is used because ASSERT returns from the function it stands in, which a constructor
    // does not allow.
    const ArchiveError error = CreateArchive(MakeArchiveRef(path, password), m_tree);
    EXPECT_TRUE(error.ok()) << error.message.toStdString();
}

ArchiveNode *ArchiveBuilder::folder(ArchiveNode *parent, const QString &name)
{
    TFileInfo info = NewFolderRecord();
    EXPECT_TRUE(EncodeNodeName(name, info, *KeysOfPassword(m_password)).ok());
    return m_tree.addNode(parent, name, info);
}

int64_t ArchiveBuilder::appendContent(const QByteArray &content)
{
    FileStream file(QFile::encodeName(m_path).toStdString(), FileStream::Mode::ReadWrite);
    file.setPosition(file.size());
    const int64_t position = file.position();
    QByteArray padded = content;
    // Fills up to whole 16-byte blocks: 5 bytes get 11 zeros. The outer remainder keeps 16 bytes,
    // or none, from getting a further block.
    padded.append(QByteArray((16 - content.size() % 16) % 16, '\0'));
    auto *bytes = reinterpret_cast<uint8_t *>(padded.data());
    // Encrypts in place: the same buffer is read and written, and its length is given in blocks.
    EncryptBlocksEcb(ExpandAesEncryptKey(MakeContentKey(m_password.toStdU16String())), bytes, bytes, size_t(padded.size() / 16));
    file.writeBuffer(bytes, padded.size());
    return position;
}

int64_t ArchiveBuilder::appendPicture(const QImage &image, int32_t &plainSize, int32_t &encryptSize)
{
    const QByteArray png = PngBytes(image);
    MemoryStream source(std::vector<uint8_t>(png.begin(), png.end()));
    MemoryStream blob;
    EncryptSizedStream(source, blob, m_password.toStdU16String(), 2);
    FileStream file(QFile::encodeName(m_path).toStdString(), FileStream::Mode::ReadWrite);
    file.setPosition(file.size());
    const int64_t position = file.position();
    file.writeBuffer(blob.bytes().data(), blob.size());
    plainSize = int32_t(png.size());
    encryptSize = int32_t(blob.size());
    return position;
}

ArchiveNode *ArchiveBuilder::item(ArchiveNode *parent, const QString &name, ItemKind kind, const ItemSpec &spec)
{
    TFileInfo info = NewItemRecord(kind);
    info.FilePostion = appendContent(spec.content);
    info.FileSize = spec.content.size();
    info.FileEncryptSize = ContentRegionSize(info.FileSize);
    // Flipping the lowest bit makes a checksum that cannot match the content, for tests of damaged
    // items.
    info.FileCRC32 = Crc32(spec.content.constData(), spec.content.size()) ^ (spec.corruptCrc ? 1u : 0u);
    info.ImageWidth = spec.width;
    info.ImageHeight = spec.height;
    info.Duration = spec.duration;
    // Without a picture its position and sizes stay as NewItemRecord set them.
    if (!spec.thumbnail.isNull())
        info.ThumbPostion = appendPicture(spec.thumbnail, info.ThumbSize, info.ThumbEncryptSize);
    if (!spec.preview.isNull())
        info.VideoPhotoPostion = appendPicture(spec.preview, info.VideoPhotoSize, info.VideoPhotoEncryptSize);
    EXPECT_TRUE(EncodeNodeName(name, info, *KeysOfPassword(m_password)).ok());
    return m_tree.addNode(parent, name, info);
}

void ArchiveBuilder::save()
{
    const ArchiveError error = SaveNodeTable(m_tree, m_path);
    ASSERT_TRUE(error.ok()) << error.message.toStdString();
}

} // namespace arkelo::test

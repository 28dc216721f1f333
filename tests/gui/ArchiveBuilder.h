#pragma once

// Builds archives for the window tests: a new archive through the engine, then folders and
// items whose content, thumbnail and preview regions are appended and encrypted here, the
// way an import lays them out, and the node table saved.

#include "core/archive/ArchiveTree.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace arkelo::test {

struct ItemSpec {
    ItemSpec(QByteArray content_ = {}, int32_t width_ = -1, int32_t height_ = -1, int64_t duration_ = 0)
        : content(std::move(content_)), width(width_), height(height_), duration(duration_) {}

    QByteArray content;
    int32_t width = -1;
    int32_t height = -1;
    int64_t duration = 0;
    QImage thumbnail;   // stored as PNG when set
    QImage preview;     // stored as PNG when set
    bool corruptCrc = false;
};

class ArchiveBuilder {
public:
    ArchiveBuilder(const QString &path, const QString &password);

    ArchiveNode *root() const { return m_tree.root(); }
    ArchiveTree &tree() { return m_tree; }
    ArchiveNode *folder(ArchiveNode *parent, const QString &name);
    ArchiveNode *item(ArchiveNode *parent, const QString &name, ItemKind kind, const ItemSpec &spec = {});
    // Writes the node table.
    void save();

private:
    int64_t appendContent(const QByteArray &content);
    int64_t appendPicture(const QImage &image, int32_t &plainSize, int32_t &encryptSize);

    QString m_path;
    QString m_password;
    ArchiveTree m_tree;
};

// A solid image of the given size and colour.
QImage SolidImage(int width, int height, QColor colour);
// The bytes of `image` saved as a PNG file.
QByteArray PngBytes(const QImage &image);

} // namespace arkelo::test

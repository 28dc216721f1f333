#include "ItemSaveDialog.h"

#include "core/archive/ArchiveTree.h"
#include "core/archive/ItemKinds.h"

namespace arkelo {

namespace {

// The name's extension with its dot, or empty.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

void prepare(FileRequest &dialog, const QString &label, const QString &name)
{
    const QString extension = extensionOf(name);
    dialog.title = QStringLiteral("解密到");
    // "照片文件(*.jpg)" is a Qt filter by itself: the pattern is what the parentheses hold.
    dialog.filter = label + extension + u')';
    dialog.defaultSuffix = extension.mid(1);
    dialog.fileName = name;
    dialog.confirmOverwrite = true;
}

} // namespace

void PrepareItemSaveDialog(FileRequest &dialog, const ArchiveNode &node)
{
    const QString &name = node.name();
    const QString label = IsVideoFile(name)   ? QStringLiteral("视频文件(*")
                          : IsPhotoFile(name) ? QStringLiteral("照片文件(*")
                          : IsAudioFile(name) ? QStringLiteral("音频文件(*")
                          : IsTextFile(name)  ? QStringLiteral("文本文件(*")
                                              : QStringLiteral("未知文件(*");
    prepare(dialog, label, name);
}

void PrepareVideoSaveDialog(FileRequest &dialog, const ArchiveNode &node)
{
    prepare(dialog, QStringLiteral("视频文件(*"), node.name());
}

} // namespace arkelo

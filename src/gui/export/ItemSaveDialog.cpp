#include "ItemSaveDialog.h"

#include "core/archive/ArchiveTree.h"
#include "core/archive/ItemKinds.h"
#include "core/archive/NameRules.h"
#include "core/export/SafeName.h"

#include <algorithm>

#include <QCoreApplication>

namespace arkelo {

namespace {

// Qt takes the pattern of "label(*.ext)" only when it is plain ASCII without spaces or
// brackets; another extension would list no file at all, so such a filter lists them all.
bool plainPatternExtension(const QString &extension)
{
    return std::all_of(extension.begin() + std::min<qsizetype>(1, extension.size()), extension.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'
            || c == u'+' || c == u'~';
    });
}

void prepare(FileRequest &dialog, const QString &label, const QString &name)
{
    const QString extension = NameExtension(name);
    dialog.title = QCoreApplication::translate("ItemSaveDialog", "解密到");
    // "照片文件(*.jpg)" is a Qt filter by itself: the pattern is what the parentheses hold.
    dialog.filter = label + (plainPatternExtension(extension) ? extension : QString()) + u')';
    dialog.defaultSuffix = extension.mid(1);
    // The name comes from the archive: as a file name it must not lead out of the folder.
    dialog.fileName = SafeDiskName(name);
    dialog.confirmOverwrite = true;
}

} // namespace

void PrepareItemSaveDialog(FileRequest &dialog, const ArchiveNode &node)
{
    const QString &name = node.name();
    const QString label = IsVideoFile(name)   ? QCoreApplication::translate("ItemSaveDialog", "视频文件(*")
                          : IsPhotoFile(name) ? QCoreApplication::translate("ItemSaveDialog", "照片文件(*")
                          : IsAudioFile(name) ? QCoreApplication::translate("ItemSaveDialog", "音频文件(*")
                          : IsTextFile(name)  ? QCoreApplication::translate("ItemSaveDialog", "文本文件(*")
                                              : QCoreApplication::translate("ItemSaveDialog", "未知文件(*");
    prepare(dialog, label, name);
}

void PrepareVideoSaveDialog(FileRequest &dialog, const ArchiveNode &node)
{
    prepare(dialog, QCoreApplication::translate("ItemSaveDialog", "视频文件(*"), node.name());
}

} // namespace arkelo

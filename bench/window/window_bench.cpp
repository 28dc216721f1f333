// Opening a 20,000-node archive in the main window (password check, node table loaded into
// the tree, root expanded, selected and listed, window painted) against the engine's own
// LoadNodeTable of the same archive in the same run.

#include "DecliningDialogs.h"
#include "Timing.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "gui/app/ArchiveCommands.h"
#include "gui/app/UnitMain.h"
#include "gui/browser/ArchiveBrowser.h"
#include "gui/session/NodeTreeModel.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace arkelo;

namespace {

const QString Password = QStringLiteral("bench-password");
constexpr int Folders = 100;

// Answers the password dialog at once and declines every other dialog (the welcome).
class AcceptingDialogs final : public bench::DecliningDialogs {
public:
    int exec(QDialog &dialog) override
    {
        if (dialog.objectName() != QStringLiteral("FmLogin"))
            return QDialog::Rejected;
        dialog.findChild<QLineEdit *>(QStringLiteral("EditPassword"))->setText(Password);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return dialog.result();
    }
};

// Root, 100 folders, and items below them up to 20,000 nodes. Item records point at no
// content: loading and listing never read it.
bool makeArchive(const QString &path)
{
    ArchiveTree tree;
    if (!CreateArchive(MakeArchiveRef(path, Password), tree).ok())
        return false;
    const auto codecKeys = KeysOfPassword(Password);
    NodeNameCodec codec(*codecKeys);
    std::vector<ArchiveNode *> folders;
    for (int f = 0; f < Folders; ++f) {
        TFileInfo info = NewFolderRecord();
        const QString name = QStringLiteral("文件夹 %1").arg(f + 1);
        if (codec.encode(name, info))
            return false;
        folders.push_back(tree.addNode(tree.root(), name, info));
    }
    for (int i = 0; tree.nodeCount() < MaxArchiveNodes; ++i) {
        TFileInfo info = NewItemRecord(ItemKind::Photo);
        info.FilePostion = DataStartPosition;
        info.ImageWidth = 4032;
        info.ImageHeight = 3024;
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (codec.encode(name, info))
            return false;
        tree.addNode(folders[size_t(i % Folders)], name, info);
    }
    return SaveNodeTable(tree, path).ok();
}

} // namespace

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.lkbx"));
    if (!dir.isValid() || !makeArchive(path)) {
        std::fprintf(stderr, "window_bench: cannot write the archive\n");
        return 1;
    }

    AcceptingDialogs dialogs;
    Dialogs::install(&dialogs);
    TFmMain window;
    window.resize(1000, 700);
    window.show();

    std::vector<bench::Contender> contenders = {
        {"window open", [&] {
             window.commands().OpenWithPassword(&window, path);
             // The window paints what changed while it handles its pending events.
             QApplication::processEvents();
         }},
        {"engine LoadNodeTable", [&] {
             ArchiveTree tree;
             bench::keep(LoadNodeTable(tree, MakeArchiveRef(path, Password)).ok());
             bench::keep(tree.nodeCount());
         }},
    };
    bench::measure(contenders, 7, 0.05);
    if (window.browser()->treeModel()->tree().nodeCount() != MaxArchiveNodes) {
        std::fprintf(stderr, "window_bench: the window did not load the archive\n");
        return 1;
    }

    const double windowMs = contenders[0].nsPerCall / 1e6;
    const double engineMs = contenders[1].nsPerCall / 1e6;
    std::printf("open 20,000-node archive: window %.1f ms, engine LoadNodeTable %.1f ms\n", windowMs, engineMs);
    std::printf("ratio window_open_vs_engine %.2f target <= 3\n", windowMs / engineMs);
    return 0;
}

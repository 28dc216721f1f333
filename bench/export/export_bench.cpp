// Decrypts one folder of an archive into a directory through the window's job (the progress
// dialog and its worker thread, offscreen) and prints the seconds it took.
// Usage: export_bench ARCHIVE FOLDER DIRECTORY, the password in LKBX_PASSWORD.
//
// The progress dialog waits 500 ms after it is shown before it starts the job; that wait is
// the same for every job and not part of the work, so the dialog's timer is set to 0 here.

#include "DecliningDialogs.h"

#include "core/archive/NodeTable.h"
#include "gui/app/DecryptCommands.h"
#include "gui/export/UnitProgress.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace arkelo;

namespace {

// Runs the progress dialog at once; any other dialog or message is a failure of the run.
class BenchDialogs final : public bench::DecliningDialogs {
public:
    int exec(QDialog &dialog) override
    {
        if (auto *progress = qobject_cast<TFmProgress *>(&dialog))
            progress->Timer1->setInterval(0);
        return dialog.exec();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: export_bench ARCHIVE FOLDER DIRECTORY\n");
        return 2;
    }
    const OpenArchive archive = MakeArchiveRef(QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("LKBX_PASSWORD"));
    ArchiveTree tree;
    if (const NodeTableLoad load = LoadNodeTable(tree, archive); !load.ok()) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(load.error.message));
        return 1;
    }
    const QString folderName = QString::fromLocal8Bit(argv[2]);
    const ArchiveNode *folder = nullptr;
    for (int i = 0; i < tree.root()->childCount(); ++i)
        if (tree.root()->child(i)->name() == folderName)
            folder = tree.root()->child(i);
    if (!folder) {
        std::fprintf(stderr, "no folder %s at the archive's root\n", argv[2]);
        return 1;
    }

    BenchDialogs dialogs;
    Dialogs::install(&dialogs);
    QElapsedTimer timer;
    timer.start();
    const DecryptJobResult result = RunFolderJobWithProgress(nullptr, archive, {folder}, QString::fromLocal8Bit(argv[3]));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    Dialogs::install(nullptr);
    if (!result.ok() || dialogs.failed || result.count(DecryptedFile::Outcome::Written) != int(result.files.size())) {
        std::fprintf(stderr, "the job failed: %s\n", qPrintable(result.error.message));
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

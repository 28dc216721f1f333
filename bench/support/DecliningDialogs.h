#pragma once

// The dialogs of a benchmark run: no person answers, so file dialogs are declined and a
// message box is a failure of the run, told on stderr. A benchmark overrides exec() for the
// one dialog it expects.

#include "gui/common/Dialogs.h"

#include <QDialog>

#include <cstdio>

namespace arkelo::bench {

class DecliningDialogs : public Dialogs {
public:
    bool message(QWidget *, MsgCaption, MsgIcon, const QString &text) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        failed = true;
        return false;
    }
    QString saveFileName(QWidget *, const FileRequest &) override { return {}; }
    QString saveTextFileName(QWidget *, const FileRequest &, const QStringList &, int &) override { return {}; }
    QString openFileName(QWidget *, const FileRequest &) override { return {}; }
    QStringList openFileNames(QWidget *, const FileRequest &) override { return {}; }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    int exec(QDialog &) override { return QDialog::Rejected; }

    bool failed = false;
};

} // namespace arkelo::bench

#pragma once

// Scripts for the dialogs that run jobs: the encrypt list with its options dialog, and the
// decrypt progress dialog. Each runs the dialog for real, on the window's thread.

#include "ScriptedDialogs.h"
#include "gui/export/UnitProgress.h"
#include "gui/import/UnitEncryptFile.h"
#include "gui/import/UnitEncryptOptions.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace arkelo::test {

// The texts of one column of a list, row by row.
inline QStringList ColumnTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// Presses OK in the options dialog, after `check` has looked at it.
inline ScriptedDialogs::DialogScript AcceptOptions(std::function<void(TFmEncryptOptions &)> check = {})
{
    return [check](QDialog &dialog) {
        auto &options = static_cast<TFmEncryptOptions &>(dialog);
        EXPECT_EQ(options.objectName(), QStringLiteral("FmEncryptOptions"));
        if (check)
            check(options);
        options.BtnOk->click();
        return options.result();
    };
}

// Runs the encrypt dialog for real and presses "开始加密"; the dialog is in `seen` while it
// runs, and its rows are copied out before it goes.
struct EncryptRun {
    TFmEncryptFile *seen = nullptr;
    int result = -1;
    QStringList progress;
    QStringList status;

    ScriptedDialogs::DialogScript script()
    {
        return [this](QDialog &dialog) {
            seen = static_cast<TFmEncryptFile *>(&dialog);
            result = ScriptedDialogs::runShown(dialog, [](QDialog &shown) {
                static_cast<TFmEncryptFile &>(shown).BtnStartEncryption->click();
            });
            progress = ColumnTexts(seen->ListView1, TFmEncryptFile::ColumnProgress);
            status = ColumnTexts(seen->ListView1, TFmEncryptFile::ColumnStatus);
            seen = nullptr;
            return result;
        };
    }
};

// Runs the progress dialog for real; `seen` gets it while it is shown.
inline ScriptedDialogs::DialogScript RunProgress(TFmProgress **seen = nullptr)
{
    return [seen](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FmProgress"));
        if (seen)
            *seen = static_cast<TFmProgress *>(&dialog);
        return dialog.exec();
    };
}

} // namespace arkelo::test

#include "Dialogs.h"

#include <QDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace arkelo {

QString CaptionText(MsgCaption caption)
{
    switch (caption) {
    case MsgCaption::Hint: return QStringLiteral("提示");
    case MsgCaption::Info: return QStringLiteral("信息");
    case MsgCaption::HintInfo: return QStringLiteral("提示信息");
    case MsgCaption::Help: return QStringLiteral("帮助");
    case MsgCaption::Explain: return QStringLiteral("说明");
    case MsgCaption::Program: return QStringLiteral("Arkelo");
    }
    return {};
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, MsgCaption caption, MsgIcon icon, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(CaptionText(caption));
    // Messages carry names and paths from outside.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (icon == MsgIcon::Question) {
        box->setIcon(QMessageBox::Question);
        box->addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box->addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box->setDefaultButton(no);
        box->setEscapeButton(no);
        return box;
    }
    box->setIcon(icon == MsgIcon::Warning ? QMessageBox::Warning
                 : icon == MsgIcon::Error ? QMessageBox::Critical
                                          : QMessageBox::Information);
    box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    return box;
}

namespace {

class StandardDialogs final : public Dialogs {
public:
    bool message(QWidget *owner, MsgCaption caption, MsgIcon icon, const QString &text) override
    {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, caption, icon, text);
        box->exec();
        return icon != MsgIcon::Question || box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
    }

    QString saveFileName(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        return run(dialog, request);
    }

    QString saveTextFileName(QWidget *owner, const FileRequest &request, const QStringList &encodings,
                             int &encoding) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The encoding list is added below Qt's own file dialog, which a native one has no room for.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto *list = new QComboBox(&dialog);
        list->setObjectName(QStringLiteral("ComboEncoding"));
        list->addItems(encodings);
        list->setCurrentIndex(encoding);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *label = new QLabel(QStringLiteral("编码(&E):"), &dialog);
            label->setBuddy(list);
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(list, row, 1);
        }
        const QString chosen = run(dialog, request);
        if (!chosen.isEmpty())
            encoding = list->currentIndex();
        return chosen;
    }

    QString openFileName(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return run(dialog, request);
    }

    QStringList openFileNames(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        prepare(dialog, request);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    QString existingDirectory(QWidget *owner, const QString &title, const QString &directory) override
    {
        return QFileDialog::getExistingDirectory(owner, title, directory);
    }

    int exec(QDialog &dialog) override { return dialog.exec(); }

private:
    static void prepare(QFileDialog &dialog, const FileRequest &request)
    {
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.selectedFilter.isEmpty())
            dialog.selectNameFilter(request.selectedFilter);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    }

    static QString run(QFileDialog &dialog, const FileRequest &request)
    {
        prepare(dialog, request);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

StandardDialogs g_standard;
Dialogs *g_current = &g_standard;

} // namespace

Dialogs &Dialogs::current()
{
    return *g_current;
}

void Dialogs::install(Dialogs *dialogs)
{
    g_current = dialogs ? dialogs : &g_standard;
}

} // namespace arkelo

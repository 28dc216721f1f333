#include "Dialogs.h"

#include <QDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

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

QString FileTypeText(const QFileInfo &info)
{
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : QStringLiteral("%1 文件").arg(suffix.toUpper());
}

namespace {

// The type column in the interface's language: Qt's Chinese texts have no word for a folder
// there, and its other types come from the system's MIME comments in the system's language.
class ChineseTypeNames final : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override { return FileTypeText(info); }
};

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
        fit(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        return run(dialog, request);
    }

    QString saveTextFileName(QWidget *owner, const FileRequest &request, const QStringList &encodings,
                             int &encoding) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        fit(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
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
        fit(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return run(dialog, request);
    }

    QStringList openFileNames(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        fit(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        prepare(dialog, request);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    QString existingDirectory(QWidget *owner, const QString &title, const QString &directory) override
    {
        QFileDialog dialog(owner, title, directory);
        fit(dialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    int exec(QDialog &dialog) override { return dialog.exec(); }

private:
    // Qt's own dialog, also where the desktop has one: the desktop's would put the files
    // chosen into its list of recent files, and the encoding list needs Qt's layout.
    static void fit(QFileDialog &dialog)
    {
        static ChineseTypeNames typeNames;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&typeNames);
        dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 500)));
        FitFileDialogColumns(dialog);
    }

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

void FitFileDialogColumns(QFileDialog &dialog)
{
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    // The name takes what the others leave; they are as wide as their texts.
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

Dialogs &Dialogs::current()
{
    return *g_current;
}

void Dialogs::install(Dialogs *dialogs)
{
    g_current = dialogs ? dialogs : &g_standard;
}

} // namespace arkelo

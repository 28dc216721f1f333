/*
 * Builds and runs the program's message boxes and file dialogs behind a replaceable object. Calls
 * arrive through Dialogs::current(), which follows g_current to the built-in StandardDialogs or to
 * whatever install() put there. Each file dialog is a local object that passes through
 * PrepareFileDialog, then gets its mode and the request's fields, and then runs modally.
 * Cancelling gives back an empty string or list.
 */
#include "Dialogs.h"

#include "core/archive/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace arkelo {

QString CaptionText(MsgCaption caption)
{
    switch (caption) {
    case MsgCaption::Hint: return QCoreApplication::translate("Dialogs", "提示");
    case MsgCaption::Info: return QCoreApplication::translate("Dialogs", "信息");
    case MsgCaption::HintInfo: return QCoreApplication::translate("Dialogs", "提示信息");
    case MsgCaption::Help: return QCoreApplication::translate("Dialogs", "帮助");
    case MsgCaption::Explain: return QCoreApplication::translate("Dialogs", "说明");
    case MsgCaption::Program: return QStringLiteral("Arkelo");
    }
    // Reached only by a value outside the enumeration; such a caption gives an empty title.
    return {};
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, MsgCaption caption, MsgIcon icon, const QString &text)
{
    // The box is a child of `owner` as well as held by the pointer. Deleting it takes it off the
    // owner's child list, so the pointer must go before the owner does.
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(CaptionText(caption));
    // Messages carry names and paths from outside.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (icon == MsgIcon::Question) {
        box->setIcon(QMessageBox::Question);
        box->addButton(QCoreApplication::translate("Dialogs", "是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box->addButton(QCoreApplication::translate("Dialogs", "否(&N)"), QMessageBox::NoRole);
        // Enter, Escape and closing the window all answer No, so only a deliberate choice of Yes
        // makes message() return true.
        box->setDefaultButton(no);
        box->setEscapeButton(no);
        return box;
    }
    box->setIcon(icon == MsgIcon::Warning ? QMessageBox::Warning
                 : icon == MsgIcon::Error ? QMessageBox::Critical
                                          : QMessageBox::Information);
    // As the only button it also serves as Qt's escape button, so Escape closes the box.
    box->addButton(QCoreApplication::translate("Dialogs", "确定"), QMessageBox::AcceptRole);
    return box;
}

namespace {

// The type column in the interface's language: Qt's Chinese texts have no word for a folder
// there, and its other types come from the system's MIME comments in the system's language.
class InterfaceTypeNames final : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override
    {
        // Folders are tested first because their names may hold a dot: a folder "photos.old" would
        // otherwise be listed as an "OLD" file. For files only the part after the last dot counts,
        // so "a.tar.gz" gives "GZ 文件".
        if (info.isDir())
            return QCoreApplication::translate("Dialogs", "文件夹");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QCoreApplication::translate("Dialogs", "文件")
                                : QCoreApplication::translate("Dialogs", "%1 文件").arg(suffix.toUpper());
    }
};

// The size and date columns in the interface's language too: Qt formats them in the system's.
class InterfaceFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // QFileDialog makes its own file system model the source when the proxy is set, which is
        // why the cast finds one. Other roles and columns pass through unchanged.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QLocale locale = LocaleOf(CurrentLanguage());
        // The view's index belongs to this proxy; the file model understands only its own, hence
        // the mapping.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == DateColumn)
            return locale.toString(info.lastModified(), QLocale::ShortFormat);
        return info.isDir() ? QString() : locale.formattedDataSize(info.size());
    }

private:
    // Column positions in QFileSystemModel: name 0, size 1, type 2, date 3. The type column gets
    // its text from InterfaceTypeNames instead.
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

class StandardDialogs final : public Dialogs {
public:
    bool message(QWidget *owner, MsgCaption caption, MsgIcon icon, const QString &text) override
    {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, caption, icon, text);
        box->exec();
        // Only a question depends on the button pressed; every other icon yields true however the
        // box was closed.
        return icon != MsgIcon::Question || box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
    }

    QString saveFileName(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        // Comes before the other settings, since Qt wants DontUseNativeDialog decided before a
        // dialog's properties are changed.
        PrepareFileDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The option is the negation of the request: Qt asks by default, so a request left at its
        // default of false turns the question off.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        return run(dialog, request);
    }

    QString saveTextFileName(QWidget *owner, const FileRequest &request, const QStringList &encodings,
                             int &encoding) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        PrepareFileDialog(dialog);
        // request.confirmOverwrite is not consulted here; Qt's default stands and the dialog asks
        // before replacing a file.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *list = new QComboBox(&dialog);
        list->setObjectName(QStringLiteral("ComboEncoding"));
        list->addItems(encodings);
        list->setCurrentIndex(encoding);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *label = new QLabel(QCoreApplication::translate("Dialogs", "编码(&E):"), &dialog);
            label->setBuddy(list);
            // Read once before anything is added, so the label and the list share the same new
            // bottom row.
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(list, row, 1);
        }
        const QString chosen = run(dialog, request);
        // After a cancel the caller's index stays as it came in, even if the list was changed.
        if (!chosen.isEmpty())
            encoding = list->currentIndex();
        return chosen;
    }

    QString openFileName(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        PrepareFileDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return run(dialog, request);
    }

    QStringList openFileNames(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.title, request.directory, request.filter);
        PrepareFileDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        // run() would return just the first file, so this method prepares and executes the dialog
        // itself.
        prepare(dialog, request);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    QString existingDirectory(QWidget *owner, const QString &title, const QString &directory) override
    {
        QFileDialog dialog(owner, title, directory);
        PrepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    int exec(QDialog &dialog) override { return dialog.exec(); }

private:
    static void prepare(QFileDialog &dialog, const FileRequest &request)
    {
        // Qt appends this suffix to a typed name that has none: "a" becomes "a.lkbx" when the
        // suffix is "lkbx".
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.selectedFilter.isEmpty())
            dialog.selectNameFilter(request.selectedFilter);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    }

    static QString run(QFileDialog &dialog, const FileRequest &request)
    {
        prepare(dialog, request);
        // constFirst() needs a non-empty list, so acceptance alone is not enough.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

StandardDialogs g_standard;
// Never null: it starts at the standard object and install() turns nullptr back into it, so
// current() can dereference it unchecked.
Dialogs *g_current = &g_standard;

} // namespace

void PrepareFileDialog(QFileDialog &dialog)
{
    // QFileDialog does not own its icon provider, so this one is static and outlives every dialog
    // that uses it.
    static InterfaceTypeNames typeNames;
    // Must precede the icon provider and the proxy model, which take effect only on Qt's own
    // widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&typeNames);
    dialog.setProxyModel(new InterfaceFileColumns(&dialog));
    // Room for the columns, but never more than the screen has.
    QSize size = dialog.sizeHint().expandedTo(QSize(820, 500));
    // With 800 x 480 available, the 820 x 500 minimum is cut to 720 x 432.
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    dialog.resize(size);
    // Found by the object name Qt gives its detail view; without it the dialog simply keeps Qt's
    // column widths.
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    // The name takes what the others leave; they are as wide as their texts.
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    // Applies to every column, so the name's own mode has to be set after it or it would be
    // overwritten.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

Dialogs &Dialogs::current()
{
    return *g_current;
}

// Ownership stays with the caller, who must install another object or nullptr before destroying
// this one.
void Dialogs::install(Dialogs *dialogs)
{
    g_current = dialogs ? dialogs : &g_standard;
}

} // namespace arkelo

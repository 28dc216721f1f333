/*
 * Asks where the files should go and how large photos may be. The constructor copies the archive's
 * folders, without their items, into a tree widget whose entries point back to the real nodes, so
 * the choice is read straight from the current entry. The photo group starts disabled, and the
 * caller enables it before showing the dialog when a photo is listed. The size limit is taken over
 * only on OK, so the caller reads it after the dialog was accepted.
 */
#include "UnitEncryptOptions.h"

#include "core/archive/ArchiveTree.h"
#include "gui/common/Dialogs.h"
#include "gui/common/KindIcons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arkelo {

namespace {

// The data role under which a tree entry keeps the address of its ArchiveNode.
constexpr int NodeRole = Qt::UserRole;

QRadioButton *makeRadio(QWidget *parent, const char *name, const QString &text)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

QSpinBox *makeSpin(QWidget *parent, const char *name, int minimum, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value: a new QSpinBox ends at 99 and would cut 1920 down to
    // that.
    spin->setRange(minimum, 9999);
    spin->setValue(value);
    return spin;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// `current` is the folder preselected in the copy. The tree is only read, and its nodes must
// outlive the dialog, since the entries hold plain pointers to them.
TFmEncryptOptions::TFmEncryptOptions(ArchiveTree &tree, ArchiveNode *current, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FmEncryptOptions"));
    setWindowTitle(tr("加密选项"));
    setFixedSize(378, 256);

    auto *folderGroup = new QGroupBox(tr("加密到下面文件夹"), this);
    TV = new QTreeWidget(folderGroup);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setHeaderHidden(true);
    TV->setRootIsDecorated(false);
    TV->setIndentation(16);
    TV->setItemsExpandable(true);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < tree.topLevelCount(); ++row)
        copyFolders(tree.topLevel(row), nullptr, current);
    // The archive root stays open, as in the main window.
    if (QTreeWidgetItem *root = TV->topLevelItem(0))
        root->setExpanded(true);
    // With no root decoration there is no arrow to open the first entry again, so a collapse by
    // double click or key is undone at once.
    connect(TV, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (item == TV->topLevelItem(0))
            item->setExpanded(true);
    });
    auto *folderLayout = new QVBoxLayout(folderGroup);
    folderLayout->addWidget(TV);

    GroupBoxImageOption = new QGroupBox(tr("最大照片尺寸"), this);
    GroupBoxImageOption->setObjectName(QStringLiteral("GroupBoxImageOption"));
    RBtnImage800x600 = makeRadio(GroupBoxImageOption, "RBtnImage800x600", QStringLiteral("800*600"));
    RBtnImage1280x720 = makeRadio(GroupBoxImageOption, "RBtnImage1280x720", QStringLiteral("1280*720"));
    RBtnImage1920x1080 = makeRadio(GroupBoxImageOption, "RBtnImage1920x1080", QStringLiteral("1920*1080"));
    RBtnImageOriginal = makeRadio(GroupBoxImageOption, "RBtnImageOriginal", tr("原始尺寸"));
    RBtnCustomImage = makeRadio(GroupBoxImageOption, "RBtnCustomImage", tr("自定义(宽*高)"));
    // The original size is the preset, so a dialog whose photo group was never enabled yields no
    // explicit limit.
    RBtnImageOriginal->setChecked(true);
    SpinEditImageWidth = makeSpin(GroupBoxImageOption, "SpinEditImageWidth", 160, 1920);
    SpinEditImageHeight = makeSpin(GroupBoxImageOption, "SpinEditImageHeight", 120, 1080);
    auto *imageLayout = new QGridLayout(GroupBoxImageOption);
    int row = 0;
    // The five choices take rows 0 to 4 across three columns, leaving `row` at 5 for width, "*"
    // and height side by side.
    for (QRadioButton *radio : {RBtnImage800x600, RBtnImage1280x720, RBtnImage1920x1080, RBtnImageOriginal, RBtnCustomImage})
        imageLayout->addWidget(radio, row++, 0, 1, 3);
    imageLayout->addWidget(SpinEditImageWidth, row, 0);
    imageLayout->addWidget(new QLabel(QStringLiteral("*"), GroupBoxImageOption), row, 1);
    imageLayout->addWidget(SpinEditImageHeight, row, 2);
    // Has to follow the creation of the group's controls, because it reaches them by searching the
    // group's children.
    setImageOptionsEnabled(false);

    BtnOk = makeButton(this, "BtnOk", tr("确定"));
    BtnOk->setDefault(true);
    Cencel = makeButton(this, "Cencel", tr("取消"));
    BtnDefault = makeButton(this, "BtnDefault", tr("默认"));
    BtnDefault->setEnabled(false);
    BtnHelp = makeButton(this, "BtnHelp", tr("说明"));

    auto *groups = new QHBoxLayout;
    groups->addWidget(folderGroup, 1);
    groups->addWidget(GroupBoxImageOption);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnOk);
    buttons->addWidget(Cencel);
    buttons->addWidget(BtnDefault);
    buttons->addStretch();
    buttons->addWidget(BtnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    connect(BtnOk, &QPushButton::clicked, this, &TFmEncryptOptions::BtnOkClick);
    connect(Cencel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, &TFmEncryptOptions::BtnHelpClick);
}

// Copies a folder and, by recursion, the folders below it. An item returns at once and so leaves
// no entry. A null `parentCopy` makes the entry a top-level one.
void TFmEncryptOptions::copyFolders(ArchiveNode *node, QTreeWidgetItem *parentCopy, const ArchiveNode *current)
{
    if (node->isItem())
        return;
    auto *copy = parentCopy ? new QTreeWidgetItem(parentCopy) : new QTreeWidgetItem(TV);
    copy->setText(0, node->name());
    copy->setIcon(0, KindIcon(node->imageIndex()));
    // Stored as void *, which QVariant can carry without the node type being registered;
    // targetFolder() casts it back to the same type.
    copy->setData(0, NodeRole, QVariant::fromValue(static_cast<void *>(node)));
    for (int row = 0; row < node->childCount(); ++row)
        copyFolders(node->child(row), copy, current);
    if (node == current) {
        // Opens the entry and its ancestors up to the top, so that the preselected folder is in
        // view however deep it lies.
        for (QTreeWidgetItem *open = copy; open; open = open->parent())
            open->setExpanded(true);
        TV->setCurrentItem(copy);
    }
}

void TFmEncryptOptions::EnabledImageOptions()
{
    setImageOptionsEnabled(true);
}

// Qt keeps a child that was disabled by its own call disabled even when its parent is enabled
// again. As the loop disables the children one by one, enabling has to go through them too.
void TFmEncryptOptions::setImageOptionsEnabled(bool enabled)
{
    GroupBoxImageOption->setEnabled(enabled);
    for (QWidget *control : GroupBoxImageOption->findChildren<QWidget *>())
        control->setEnabled(enabled);
}

// Returns null when no entry is current, which the encrypt dialog takes as no choice and does not
// start.
ArchiveNode *TFmEncryptOptions::targetFolder() const
{
    const QTreeWidgetItem *chosen = TV->currentItem();
    return chosen ? static_cast<ArchiveNode *>(chosen->data(0, NodeRole).value<void *>()) : nullptr;
}

// Turns the checked button into a limit: 1280*720 gives {1280, 720}, the custom choice takes both
// spin boxes, and the original size leaves the default-constructed limit.
void TFmEncryptOptions::BtnOkClick()
{
    if (RBtnImage800x600->isChecked())
        m_maxPhoto = {800, 600};
    else if (RBtnImage1280x720->isChecked())
        m_maxPhoto = {1280, 720};
    else if (RBtnImage1920x1080->isChecked())
        m_maxPhoto = {1920, 1080};
    else if (RBtnCustomImage->isChecked())
        m_maxPhoto = {SpinEditImageWidth->value(), SpinEditImageHeight->value()};
    else
        m_maxPhoto = {};
    // Comes last, because accepting ends the dialog's exec and the caller then reads the limit set
    // above.
    accept();
}

void TFmEncryptOptions::BtnHelpClick()
{
    Dialogs::current().message(this, MsgCaption::Explain, MsgIcon::Information,
                               tr("如果原始照片尺寸超过设置的最大尺寸，则缩小原始照片尺寸到设置的最大尺寸，如果没有超过，则保留原始照片尺寸。"));
}

} // namespace arkelo

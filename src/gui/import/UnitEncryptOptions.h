#pragma once

// TFmEncryptOptions: where the files go (a copy of the archive's root and folders) and the
// largest size a photo is stored at. What it returns is the one batch's, not kept anywhere.

#include "core/import/PhotoImport.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace arkelo {

class ArchiveNode;
class ArchiveTree;

class TFmEncryptOptions final : public QDialog {
    Q_OBJECT
public:
    // `current` (the root or a folder of `tree`) comes up chosen.
    TFmEncryptOptions(ArchiveTree &tree, ArchiveNode *current, QWidget *owner = nullptr);

    // The photo size choices are for batches with a photo in them.
    void EnabledImageOptions();

    // After OK: the chosen folder of the archive's tree, and MaxPhotoWidth x MaxPhotoHeight
    // (0 x 0 keeps photos at their size).
    ArchiveNode *targetFolder() const;
    PhotoLimit maxPhoto() const { return m_maxPhoto; }

    void BtnOkClick();
    void BtnHelpClick();

    QTreeWidget *TV;
    QGroupBox *GroupBoxImageOption;
    QRadioButton *RBtnImage800x600;
    QRadioButton *RBtnImage1280x720;
    QRadioButton *RBtnImage1920x1080;
    QRadioButton *RBtnImageOriginal;
    QRadioButton *RBtnCustomImage;
    QSpinBox *SpinEditImageWidth;
    QSpinBox *SpinEditImageHeight;
    QPushButton *BtnOk;
    QPushButton *Cencel;
    QPushButton *BtnDefault;
    QPushButton *BtnHelp;

private:
    void copyFolders(ArchiveNode *node, QTreeWidgetItem *parentCopy, const ArchiveNode *current);
    void setImageOptionsEnabled(bool enabled);

    PhotoLimit m_maxPhoto;
};

} // namespace arkelo

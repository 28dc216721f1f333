#pragma once

// The archive browser, the main window's working area: the folder tree TreeView1, the
// splitter, and on the right either the item list ListView1 or one preview panel. It holds
// the open archive (file name, keys, tree), lists and previews the selected node, writes
// the status panels it is given, and reports the commands it cannot run itself (play, view,
// pop-up menu) as signals. Nothing here changes the archive.

#include "ItemListModel.h"
#include "gui/session/NodeHandle.h"

#include <QSplitter>

#include <array>

class QFrame;
class QLabel;
class QModelIndex;
class QStackedWidget;
class QTreeView;

namespace arkelo {

class NodeTreeModel;
class PictureDecode;
class TextDecode;
struct TextRead;
class TItemListView;
struct BitmapRead;
class TPanelImage;
class TPanelText;
class TPanelVideo;

class TArchiveBrowser final : public QSplitter {
    Q_OBJECT
public:
    explicit TArchiveBrowser(QWidget *parent = nullptr);

    // The four status panels the selection is summarised in (owned by the status bar).
    void setStatusPanels(const std::array<QLabel *, 4> &panels);

    const OpenArchive &archive() const { return m_archive; }
    bool archiveOpen() const { return !m_archive.fileName.isEmpty(); }
    // Takes `archive` as the open archive and loads its node table; on success shows it
    // with the root expanded and selected. After an error the caller closes again.
    NodeTableLoad loadArchive(const ArchiveRef &archive);
    // Empties the tree, the list and the previews, clears the status panels and forgets
    // the archive and its keys.
    void closeArchive();

    NodeTreeModel *treeModel() const { return m_treeModel; }
    ItemListModel *listModel() const { return m_listModel; }
    // The tree's selected node, or nullptr.
    ArchiveNode *selectedNode() const;
    void selectNode(const ArchiveNode *node);
    // Makes `node` the selection where it is shown: its row in the list when the tree shows its
    // folder, else the tree's node.
    void followNode(const ArchiveNode *node);
    // A handle that stops giving `node` once this tree is released.
    NodeHandle handleOf(ArchiveNode *node) const { return {m_treeModel, node}; }
    // Whether the tree or the list has the focus of the window (the menus' enablement rule).
    bool treeHasFocus() const;
    bool listHasFocus() const;

    // View style 1 to 4 (ListViewStyle); the pictures start again from the kind icons.
    void setViewStyle(int style);
    int viewStyle() const;
    // The folder list's check mark: hiding keeps the tree's width for showing again.
    void setFolderListShown(bool shown);
    int folderWidth() const;
    void setFolderWidth(int width, int totalWidth);

    // Controls, for the program's own tools and tests.
    QTreeView *treeView() const { return TreeView1; }
    TItemListView *listView() const { return ListView1; }
    QStackedWidget *rightArea() const { return m_rightArea; }
    TPanelImage *panelImage() const { return PanelImage; }
    // Reads the selected photo for the photo panel, off the window's thread.
    PictureDecode *photoDecode() const { return m_photoDecode; }
    // The photo panel's picture when it shows `node`'s photo as read, not turned; else null.
    // The viewer opened from the panel takes it instead of reading the photo again.
    QImage panelPhotoOf(const ArchiveNode *node) const;
    TPanelVideo *panelVideo() const { return PanelVideo; }
    // Reads the selected video's or audio's preview for the video panel, off the window's thread.
    PictureDecode *previewDecode() const { return m_previewDecode; }
    // Reads the selected text item for the text panel, off the window's thread.
    TextDecode *textDecode() const { return m_textDecode; }
    TPanelText *panelText() const { return PanelText; }
    QWidget *panelOther() const { return PanelOther; }

    void TreeView1Change(ArchiveNode *node);
    void ListView1SelectItem();
    void ListView1DblClick();
    void TreeView1DblClick(const QModelIndex &index);
    void SetImageBtnEnabled();
    void SBtnPreviousClick();
    void SBtnNextClick();
    void PlaySelectedNode();
    void ViewSelectedPhoto();
    // Return and "打开": what a double click does to the selection of the view with the focus
    // (the list's one selected row, else the tree's node); a folder in the tree opens or
    // closes. Whether there is anything to open that way.
    void OpenSelected();
    bool canOpenSelected() const;
    // Where the pop-up menu opens from the keyboard: under the focused view's current row,
    // else in its middle (global coordinates).
    QPoint keyboardMenuPoint() const;

Q_SIGNALS:
    // The player (video, audio) or the photo viewer is to show `node`.
    void playRequested(const NodeHandle &node);
    void viewRequested(const NodeHandle &node);
    void contextMenuRequested(const QPoint &globalPos);

private:
    void setArchivePaint(bool open);
    void clearStatusPanels();
    void setStatus(int panel, const QString &text);
    void showRightPanel(QWidget *panel);
    void showPhoto(const TFileInfo &info);
    void photoRead(const BitmapRead &read);
    // The stored preview of a video or audio item, or its kind icon when it has none or the
    // preview does not decode; the panel is empty while the preview is read.
    void showPreview(const TFileInfo &info);
    void previewRead(const BitmapRead &read);
    void showPreviewKindIcon();
    void showText(const TFileInfo &info);
    void textRead(TextRead &read);
    void selectSiblingPhoto(bool forward);
    // The list's selected row when the list has the focus and one row is selected.
    ArchiveNode *singleListSelection() const;

    OpenArchive m_archive;
    std::array<QLabel *, 4> m_statusPanels{};
    int m_hiddenTreeWidth = 0;

    QTreeView *TreeView1 = nullptr;
    QStackedWidget *m_rightArea = nullptr;
    TItemListView *ListView1 = nullptr;
    NodeTreeModel *m_treeModel = nullptr;
    ItemListModel *m_listModel = nullptr;
    TPanelImage *PanelImage = nullptr;
    PictureDecode *m_photoDecode = nullptr;
    NodeHandle m_panelPhotoNode;  // whose photo the photo panel shows
    TPanelVideo *PanelVideo = nullptr;
    PictureDecode *m_previewDecode = nullptr;
    int32_t m_previewKind = 0;  // ItemKind of the item the video panel shows
    TPanelText *PanelText = nullptr;
    TextDecode *m_textDecode = nullptr;
    QFrame *PanelOther = nullptr;
};

} // namespace arkelo

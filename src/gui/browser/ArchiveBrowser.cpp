/*
 * Wires the folder tree, the stacked right-hand panels and the background decoders together. The
 * tree's current index drives the display: a change reaches TreeView1Change, which cancels pending
 * reads, fills the status panels and either lists a folder's children or starts a decode whose
 * finished signal fills the panel later. Commands from the list, the panels and the keyboard
 * mostly end in selectNode, and so in that same path, or in a signal carrying a node handle. The
 * list and the panels refer to nodes owned by the tree model, so they are emptied before the tree
 * is reloaded or cleared.
 */
#include "ArchiveBrowser.h"

#include "BrowserTexts.h"
#include "CachedTextDelegate.h"
#include "ItemListView.h"
#include "PreviewPanels.h"
#include "gui/common/Dialogs.h"
#include "gui/common/ItemReaders.h"
#include "gui/common/KindIcons.h"
#include "gui/common/PictureDecode.h"
#include "gui/common/PictureLoader.h"
#include "gui/common/TextDecode.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/session/PhotoSiblings.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeView>

#include <algorithm>

namespace arkelo {

TArchiveBrowser::TArchiveBrowser(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("Splitter1"));
    // Dragging the splitter cannot squeeze the tree to nothing; it disappears only through
    // setFolderListShown, which remembers its width.
    setChildrenCollapsible(false);

    m_treeModel = new NodeTreeModel(this);
    TreeView1 = new QTreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setModel(m_treeModel);
    // The folder tree and the details list show the same names, so they share one
    // delegate and its layouts; neither view edits, which is where sharing would bite.
    auto *rowDelegate = new CachedTextDelegate(this);
    rowDelegate->watch(m_treeModel);
    TreeView1->setItemDelegate(rowDelegate);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setExpandsOnDoubleClick(true);
    TreeView1->setIconSize(QSize(20, 20));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setFrameShape(QFrame::StyledPanel);

    m_rightArea = new QStackedWidget(this);
    m_rightArea->setObjectName(QStringLiteral("RightArea"));
    m_listModel = new ItemListModel(m_archive, this);
    ListView1 = new TItemListView(m_rightArea);
    ListView1->setModel(m_listModel);
    rowDelegate->watch(m_listModel);
    ListView1->detailsView()->setItemDelegate(rowDelegate);
    PanelImage = new TPanelImage(m_rightArea);
    m_photoDecode = new PictureDecode(PictureDecode::Picture::Photo, this);
    connect(m_photoDecode, &PictureDecode::finished, this, &TArchiveBrowser::photoRead);
    PanelVideo = new TPanelVideo(m_rightArea);
    m_previewDecode = new PictureDecode(PictureDecode::Picture::Preview, this);
    connect(m_previewDecode, &PictureDecode::finished, this, &TArchiveBrowser::previewRead);
    PanelText = new TPanelText(m_rightArea);
    m_textDecode = new TextDecode(this);
    connect(m_textDecode, &TextDecode::finished, this, &TArchiveBrowser::textRead);
    PanelOther = new QFrame(m_rightArea);
    PanelOther->setObjectName(QStringLiteral("PanelOther"));
    PanelOther->setFrameShape(QFrame::Panel);
    PanelOther->setFrameShadow(QFrame::Sunken);
    // A stacked widget shows the first page it is given, so the list is in front from the start.
    for (QWidget *panel : {static_cast<QWidget *>(ListView1), static_cast<QWidget *>(PanelImage),
                           static_cast<QWidget *>(PanelVideo), static_cast<QWidget *>(PanelText), static_cast<QWidget *>(PanelOther)})
        m_rightArea->addWidget(panel);

    addWidget(TreeView1);
    addWidget(m_rightArea);
    // Extra width from a growing window goes to the right area; the tree keeps its own.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);

    // This has to follow setModel, which gives the view a new selection model. An index without a
    // node, as when the tree is emptied, is ignored and leaves the panels as they are.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (ArchiveNode *node = m_treeModel->nodeAt(current))
                    TreeView1Change(node);
            });
    connect(TreeView1, &QTreeView::doubleClicked, this, &TArchiveBrowser::TreeView1DblClick);
    // The archive root stays expanded.
    connect(TreeView1, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!index.parent().isValid() && index.row() == 0)
            TreeView1->expand(index);
    });
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the view would be off by its frame.
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        Q_EMIT contextMenuRequested(TreeView1->viewport()->mapToGlobal(pos));
    });
    connect(ListView1, &TItemListView::contextMenuRequested, this, &TArchiveBrowser::contextMenuRequested);
    connect(ListView1, &TItemListView::selectionChanged, this, &TArchiveBrowser::ListView1SelectItem);
    connect(ListView1, &TItemListView::rowDoubleClicked, this, &TArchiveBrowser::ListView1DblClick);
    connect(PanelImage, &TPanelImage::previousRequested, this, &TArchiveBrowser::SBtnPreviousClick);
    connect(PanelImage, &TPanelImage::nextRequested, this, &TArchiveBrowser::SBtnNextClick);
    connect(PanelImage, &TPanelImage::viewRequested, this, &TArchiveBrowser::ViewSelectedPhoto);
    connect(PanelVideo, &TPanelVideo::playRequested, this, &TArchiveBrowser::PlaySelectedNode);

    setArchivePaint(false);
}

void TArchiveBrowser::setStatusPanels(const std::array<QLabel *, 4> &panels)
{
    m_statusPanels = panels;
}

// The archive is stored before its table is read, and a failed load returns with it still stored
// and the closed colours unchanged. That is why the caller has to call closeArchive after an
// error.
NodeTableLoad TArchiveBrowser::loadArchive(const ArchiveRef &archive)
{
    // The list points into the tree that a reload frees.
    m_listModel->clear();
    m_archive = archive;
    const NodeTableLoad load = m_treeModel->load(m_archive);
    if (!load.ok())
        return load;
    setArchivePaint(true);
    const QModelIndex root = m_treeModel->index(0, 0);
    if (root.isValid()) {
        TreeView1->expand(root);
        // Making the root current fires currentChanged, so TreeView1Change lists the root's
        // children without a further call.
        TreeView1->setCurrentIndex(root);
    }
    return load;
}

void TArchiveBrowser::closeArchive()
{
    m_listModel->clear();
    m_treeModel->clear();
    PanelText->clear();
    // Pending reads are cancelled so that none of them fills a panel after the archive has closed.
    m_photoDecode->cancel();
    m_previewDecode->cancel();
    m_textDecode->cancel();
    PanelImage->setImage({});
    m_panelPhotoNode = {};
    // The keys leave memory with the last read that still holds them.
    m_archive = {};
    clearStatusPanels();
    setArchivePaint(false);
}

ArchiveNode *TArchiveBrowser::selectedNode() const
{
    return m_treeModel->nodeAt(TreeView1->currentIndex());
}

// When the index differs from the current one, this also previews the node through
// TreeView1Change. Selecting the node that is already current emits no change, so its picture or
// text is not read again.
void TArchiveBrowser::selectNode(const ArchiveNode *node)
{
    const QModelIndex index = m_treeModel->indexOf(node);
    TreeView1->setCurrentIndex(index);
    TreeView1->scrollTo(index);
}

void TArchiveBrowser::followNode(const ArchiveNode *node)
{
    if (!node)
        return;
    // The list is used only while it is in front and shows the node's own folder. A node missing
    // from the listed ones falls through to the tree.
    if (selectedNode() == node->parent() && m_rightArea->currentWidget() == ListView1) {
        const std::vector<ArchiveNode *> &listed = m_listModel->nodes();
        const auto found = std::find(listed.begin(), listed.end(), node);
        if (found != listed.end()) {
            // The position in nodes() serves as the list row: the third node found gives row 2.
            const QModelIndex row = m_listModel->index(int(found - listed.begin()), 0);
            ListView1->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            ListView1->scrollToRow(row.row());
            return;
        }
    }
    selectNode(node);
}

bool TArchiveBrowser::treeHasFocus() const
{
    // While a menu is open the window remembers which control had the focus.
    return window()->focusWidget() == TreeView1;
}

bool TArchiveBrowser::listHasFocus() const
{
    return ListView1->ownsFocusOf(window());
}

void TArchiveBrowser::setViewStyle(int style)
{
    ListView1->setViewStyle(style);
    using Mode = ItemListModel::PictureMode;
    // The style is read back from the view rather than taken from the argument, so the picture
    // mode matches what the view really shows.
    m_listModel->setPictureMode(ListView1->viewStyle() == StyleLargeIcon   ? Mode::Large
                                : ListView1->viewStyle() == StyleSmallIcon ? Mode::Small
                                                                           : Mode::KindIcon);
    m_listModel->InitNodeImageState();
}

int TArchiveBrowser::viewStyle() const
{
    return ListView1->viewStyle();
}

void TArchiveBrowser::setFolderListShown(bool shown)
{
    // The sizes must be read before hiding, because a splitter reports 0 for a hidden child. With
    // 200 and 600, hiding stores 200; showing again splits a total of 800 back into 200 and 600.
    const QList<int> widths = sizes();
    if (!shown) {
        m_hiddenTreeWidth = widths.value(0);
        TreeView1->hide();
    } else {
        TreeView1->show();
        const int total = widths.value(0) + widths.value(1);
        setSizes({m_hiddenTreeWidth, std::max(0, total - m_hiddenTreeWidth)});
    }
}

int TArchiveBrowser::folderWidth() const
{
    // isHidden is true only after an explicit hide, so a tree whose window has not been shown yet
    // still reports its width, where a visibility test would give 0.
    return TreeView1->isHidden() ? 0 : sizes().value(0);
}

void TArchiveBrowser::setFolderWidth(int width, int totalWidth)
{
    // A width of 250 out of 1000 leaves 750 for the right area; a width above the total leaves 0
    // instead of a negative size.
    setSizes({width, std::max(0, totalWidth - width)});
}

void TArchiveBrowser::setArchivePaint(bool open)
{
    const QColor colour = open ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
    SetViewportBase(TreeView1, colour);
    ListView1->setBaseColour(colour);
    // An item preview stays in front only while an archive is open and an item is selected; in the
    // other cases the list covers the right area.
    if (!open || !selectedNode() || !selectedNode()->isItem())
        m_rightArea->setCurrentWidget(ListView1);
}

void TArchiveBrowser::clearStatusPanels()
{
    for (int panel = 0; panel < 4; ++panel)
        setStatus(panel, {});
}

void TArchiveBrowser::setStatus(int panel, const QString &text)
{
    // The labels are null until setStatusPanels has been called, and a null one is skipped.
    if (QLabel *label = m_statusPanels[size_t(panel)])
        label->setText(text);
}

void TArchiveBrowser::showRightPanel(QWidget *panel)
{
    m_rightArea->setCurrentWidget(panel);
}

// Runs for each new current node in the tree. The old reads, photo handle, status texts and list
// rows go first, so nothing of the previous node remains beside the new one. The kind then picks
// the panel; photos, previews and texts arrive later through photoRead, previewRead and textRead.
void TArchiveBrowser::TreeView1Change(ArchiveNode *node)
{
    // Whatever was being read for the panel is no longer wanted.
    m_photoDecode->cancel();
    m_previewDecode->cancel();
    m_textDecode->cancel();
    m_panelPhotoNode = {};
    clearStatusPanels();
    ListView1->clearSelection();
    m_listModel->setRowsShown(false);
    m_listModel->InitNodeImageState();
    const int32_t kind = node->imageIndex();
    const TFileInfo &info = node->info();
    switch (kind) {
    case int32_t(ItemKind::ArchiveRoot):
    case int32_t(ItemKind::Folder): {
        // Each case sets panels 0 and 1, so any text ListView1SelectItem writes there while the
        // selection is being cleared is replaced. Panels 2 and 3 stay blank unless the kind has
        // something for them.
        setStatus(0, tr("文件夹，共有%1个项目").arg(node->childCount()));
        setStatus(1, SizeText(m_treeModel->folderEncryptSize(node)));
        std::vector<ArchiveNode *> children;
        children.reserve(size_t(node->childCount()));
        for (int row = 0; row < node->childCount(); ++row)
            children.push_back(node->child(row));
        m_listModel->setNodes(std::move(children));
        showRightPanel(ListView1);
        if (node->childCount() > 0)
            ListView1->scrollToRow(0);
        break;
    }
    case int32_t(ItemKind::Video):
    case int32_t(ItemKind::Audio):
        setStatus(0, kind == int32_t(ItemKind::Video) ? tr("视频文件") : tr("音频文件"));
        if (kind == int32_t(ItemKind::Video))
            setStatus(2, PictureSizeText(info.ImageWidth, info.ImageHeight));
        setStatus(1, SizeText(info.FileSize));
        setStatus(3, FormatPlayTime(info.Duration));
        showRightPanel(PanelVideo);
        showPreview(info);
        break;
    case int32_t(ItemKind::Photo):
        setStatus(0, tr("照片文件"));
        setStatus(1, SizeText(info.FileSize));
        setStatus(2, PictureSizeText(info.ImageWidth, info.ImageHeight));
        showRightPanel(PanelImage);
        showPhoto(info);
        // The tree's current index has already moved when this runs, so the neighbours are looked
        // up from the new photo.
        SetImageBtnEnabled();
        break;
    case int32_t(ItemKind::Text):
        setStatus(0, tr("文本文件"));
        setStatus(1, SizeText(info.FileSize));
        showRightPanel(PanelText);
        PanelText->setItemName(node->name());
        showText(info);
        break;
    default:
        setStatus(0, tr("其它文件"));
        setStatus(1, SizeText(info.FileSize));
        showRightPanel(PanelOther);
        break;
    }
}

void TArchiveBrowser::showPhoto(const TFileInfo &info)
{
    PanelImage->setImage({});
    m_photoDecode->start(m_archive, info);
}

void TArchiveBrowser::photoRead(const BitmapRead &read)
{
    // On a warning both the panel and m_panelPhotoNode stay empty, so panelPhotoOf returns no
    // picture for this node.
    if (!read.warning.isEmpty()) {
        ShowWarning(this, MsgCaption::Hint, read.warning);
        return;
    }
    PanelImage->setImage(read.bitmap);
    // The result does not name its node. The selected one is taken, which relies on
    // TreeView1Change cancelling the earlier read whenever the selection moves.
    m_panelPhotoNode = handleOf(selectedNode());
}

QImage TArchiveBrowser::panelPhotoOf(const ArchiveNode *node) const
{
    // The null test comes first because an empty handle could otherwise match a null node.
    if (!node || m_panelPhotoNode.get() != node || !PanelImage->upright())
        return {};
    return PanelImage->image();
}

void TArchiveBrowser::showPreview(const TFileInfo &info)
{
    // Kept for previewRead, whose result carries no item kind to choose the fallback icon by.
    m_previewKind = info.ImageIndex;
    if (info.VideoPhotoPostion <= 0) {
        showPreviewKindIcon();
        return;
    }
    PanelVideo->setPicture({});
    m_previewDecode->start(m_archive, info);
}

void TArchiveBrowser::previewRead(const BitmapRead &read)
{
    // Unlike a photo, a preview that fails to decode raises no warning; the icon takes its place.
    if (read.bitmap.isNull())
        showPreviewKindIcon();
    else
        PanelVideo->setPicture(QPixmap::fromImage(read.bitmap));
}

void TArchiveBrowser::showPreviewKindIcon()
{
    PanelVideo->setPicture(KindPixmap(m_previewKind == int32_t(ItemKind::Audio) ? 4 : 2, 64, devicePixelRatioF()));
}

void TArchiveBrowser::showText(const TFileInfo &info)
{
    PanelText->clear();
    PanelText->setLoading(true);
    m_textDecode->start(m_archive, info, PanelText->documentFont());
}

void TArchiveBrowser::textRead(TextRead &read)
{
    // The loading state ends before the warning test, so a failed read does not leave the panel
    // loading.
    PanelText->setLoading(false);
    if (!read.warning.isEmpty()) {
        ShowWarning(this, MsgCaption::Hint, read.warning);
        return;
    }
    PanelText->showDocument(std::move(read.document));
}

void TArchiveBrowser::ListView1SelectItem()
{
    const std::vector<int> rows = ListView1->selectedRows();
    setStatus(0, tr("选定 %1 个项目").arg(rows.size()));
    // A folder counts as the tree shows it when it is selected there.
    int64_t bytes = 0;
    // A file of 300 bytes and a folder whose folderEncryptSize is 1000 add up to 1300. With no
    // rows selected the count reads 0 and the size is blank.
    for (int row : rows)
        if (const ArchiveNode *node = m_listModel->nodeAt(row))
            bytes += node->isItem() ? node->info().FileSize : m_treeModel->folderEncryptSize(node);
    setStatus(1, rows.empty() ? QString() : SizeText(bytes));
    for (int panel = 2; panel < 4; ++panel)
        setStatus(panel, {});
}

void TArchiveBrowser::ListView1DblClick()
{
    const std::vector<int> rows = ListView1->selectedRows();
    // With several rows selected, or none, there is no single node to open.
    if (rows.size() != 1)
        return;
    ArchiveNode *node = m_listModel->nodeAt(rows.front());
    if (!node)
        return;
    switch (node->imageIndex()) {
    case int32_t(ItemKind::Folder):
    case int32_t(ItemKind::Text):
        // Folders and texts open by becoming the tree's selection. Media below only emit a signal,
        // so the tree and the list stay where they are.
        selectNode(node);
        break;
    case int32_t(ItemKind::Video):
    case int32_t(ItemKind::Audio):
        Q_EMIT playRequested(handleOf(node));
        break;
    case int32_t(ItemKind::Photo):
        Q_EMIT viewRequested(handleOf(node));
        break;
    default:
        break;
    }
}

void TArchiveBrowser::TreeView1DblClick(const QModelIndex &index)
{
    ArchiveNode *node = m_treeModel->nodeAt(index);
    if (!node)
        return;
    switch (node->imageIndex()) {
    case int32_t(ItemKind::Video):
    case int32_t(ItemKind::Audio):
        // The node is selected first because PlaySelectedNode and ViewSelectedPhoto act on the
        // tree's selection. Folders need no case: the view itself expands them on a double click.
        selectNode(node);
        PlaySelectedNode();
        break;
    case int32_t(ItemKind::Photo):
        selectNode(node);
        ViewSelectedPhoto();
        break;
    default:
        break;
    }
}

ArchiveNode *TArchiveBrowser::singleListSelection() const
{
    // The list may lie behind a preview panel, and its selection counts only while it is in front.
    if (!listHasFocus() || m_rightArea->currentWidget() != ListView1)
        return nullptr;
    const std::vector<int> rows = ListView1->selectedRows();
    return rows.size() == 1 ? m_listModel->nodeAt(rows.front()) : nullptr;
}

void TArchiveBrowser::OpenSelected()
{
    if (listHasFocus() && m_rightArea->currentWidget() == ListView1) {
        ListView1DblClick();
        return;
    }
    const QModelIndex current = TreeView1->currentIndex();
    const ArchiveNode *node = m_treeModel->nodeAt(current);
    if (node && node->isContainer())
        TreeView1->setExpanded(current, !TreeView1->isExpanded(current));
    else if (node)
        TreeView1DblClick(current);
}

bool TArchiveBrowser::canOpenSelected() const
{
    // Has to stay in step with OpenSelected. A folder in the list can be entered even when empty,
    // but in the tree it needs children to expand. A text opens only from the list, since
    // selecting it in the tree already shows it.
    const auto opens = [](const ArchiveNode *node, bool inList) {
        switch (node ? node->imageIndex() : -1) {
        case int32_t(ItemKind::Video):
        case int32_t(ItemKind::Audio):
        case int32_t(ItemKind::Photo):
            return true;
        case int32_t(ItemKind::Folder):
            return inList || node->childCount() > 0;
        case int32_t(ItemKind::Text):
            return inList;
        default:
            return false;
        }
    };
    if (listHasFocus() && m_rightArea->currentWidget() == ListView1)
        return opens(singleListSelection(), true);
    return opens(selectedNode(), false);
}

QPoint TArchiveBrowser::keyboardMenuPoint() const
{
    QAbstractItemView *view = TreeView1;
    if (listHasFocus() && m_rightArea->currentWidget() == ListView1)
        view = ListView1->currentView();
    const QRect row = view->visualRect(view->currentIndex());
    const QRect shown = view->viewport()->rect();
    // A row at left 20, top 40 and 20 high gives the point (36, 59). A current row scrolled out of
    // sight, or no current row, gives the viewport's middle.
    const QPoint at = row.isValid() && shown.intersects(row) ? QPoint(row.left() + 16, row.bottom()) : shown.center();
    return view->viewport()->mapToGlobal(at);
}

void TArchiveBrowser::PlaySelectedNode()
{
    // The kind is not tested here: the signal goes out for whatever node is selected, so callers
    // make sure that it is playable.
    if (ArchiveNode *node = selectedNode())
        Q_EMIT playRequested(handleOf(node));
}

void TArchiveBrowser::ViewSelectedPhoto()
{
    if (ArchiveNode *node = selectedNode())
        Q_EMIT viewRequested(handleOf(node));
}

void TArchiveBrowser::SetImageBtnEnabled()
{
    const ArchiveNode *node = selectedNode();
    // A direction without a sibling photo gets false, which is how the first and last photo lose
    // one of their buttons.
    PanelImage->setNavigation(node && SiblingPhoto(node, false), node && SiblingPhoto(node, true));
}

void TArchiveBrowser::selectSiblingPhoto(bool forward)
{
    const ArchiveNode *node = selectedNode();
    if (!node)
        return;
    // At either end there is no sibling and the selection stays. Otherwise selectNode loads the
    // neighbour through TreeView1Change.
    if (ArchiveNode *photo = SiblingPhoto(node, forward))
        selectNode(photo);
    SetImageBtnEnabled();
}

void TArchiveBrowser::SBtnPreviousClick()
{
    selectSiblingPhoto(false);
}

void TArchiveBrowser::SBtnNextClick()
{
    selectSiblingPhoto(true);
}

} // namespace arkelo

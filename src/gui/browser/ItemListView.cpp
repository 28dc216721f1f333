/*
 * Presents one model through two stacked views that share a selection: a tree with a header for
 * details, and a list for the other three styles. setModel joins the selection models and sets up
 * the header; setViewStyle reconfigures the list where needed, raises the right view and records
 * the style that currentView relies on. Double clicks and menu requests from either view are
 * passed on as the widget's own signals.
 */
#include "ItemListView.h"

#include "BrowserTexts.h"
#include "core/archive/ArchiveFormat.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace arkelo {

namespace {

constexpr int SmallPictureSize = 20;

// In the icon views each picture sits a little below the top of its grid cell, so that the
// first row does not touch the edge of the list.
class IconCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // setViewStyle adds the same margin to the grid height, so the lowered content still has room
    // in its cell.
    static constexpr int TopMargin = 6;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the drawing moves; the view's own rectangle for the item, used for clicks, stays
        // where it is.
        QStyleOptionViewItem shifted = option;
        shifted.rect.translate(0, TopMargin);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
};

// Wide enough for the texts a column holds in practice and for its header with the sort arrow.
int DetailsColumnWidth(const QAbstractItemModel &model, int column, const QFontMetrics &metrics)
{
    const QString samples[] = {KindTypeText(int32_t(ItemKind::Other)), QStringLiteral("9,999,999 KB"),
                               QStringLiteral("99999 * 99999"), QStringLiteral("00:00:00")};
    const int header = metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString()) + 24;
    // samples[0] belongs to column 1, since the name column stretches and needs no sample. With a
    // header text of 40 pixels and a sample of 90, the width is max(40 + 24, 90 + 16) = 106.
    const int sample = column >= 1 && column <= 4 ? metrics.horizontalAdvance(samples[column - 1]) + 16 : 0;
    return std::max(header, sample);
}

void prepareView(QAbstractItemView *view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setFrameShape(QFrame::NoFrame);
}

} // namespace

void SetViewportBase(QAbstractItemView *view, const QColor &colour)
{
    QWidget *viewport = view->viewport();
    QPalette palette = viewport->palette();
    palette.setColor(QPalette::Base, colour);
    viewport->setPalette(palette);
}

TItemListView::TItemListView(QWidget *parent)
    : QStackedWidget(parent), m_details(new QTreeView(this)), m_icons(new QListView(this))
{
    setObjectName(QStringLiteral("ListView1"));
    setFrameShape(QFrame::StyledPanel);

    prepareView(m_details);
    m_details->setObjectName(QStringLiteral("ListView1Details"));
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    // Lets the tree measure one row and use its height for the rest, instead of asking for each.
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_details->setIconSize(QSize(SmallPictureSize, SmallPictureSize));

    prepareView(m_icons);
    m_icons->setObjectName(QStringLiteral("ListView1Icons"));
    // One size for every row, so the view never asks the model about rows it does not paint.
    m_icons->setUniformItemSizes(true);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setWordWrap(true);
    m_icons->setTextElideMode(Qt::ElideMiddle);

    addWidget(m_details);
    addWidget(m_icons);
    m_iconDelegate = new IconCellDelegate(this);
    // The list's built-in delegate is remembered here, because the icon styles replace it and
    // StyleList puts it back.
    m_listDelegate = m_icons->itemDelegate();

    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_details), static_cast<QAbstractItemView *>(m_icons)}) {
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT rowDoubleClicked(); });
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            // A scroll area reports the position relative to its viewport, so the viewport has to
            // map it to the screen.
            Q_EMIT contextMenuRequested(view->viewport()->mapToGlobal(pos));
        });
    }
    setViewStyle(StyleDetails);
}

// Needs a model that is not null, since its columns are counted below.
void TItemListView::setModel(QAbstractItemModel *model)
{
    m_details->setModel(model);
    // Both views share one selection, so switching styles keeps what is selected.
    QItemSelectionModel *shared = m_details->selectionModel();
    // setModel gives the view a fresh selection model, so the shared one can only be set after it.
    // The view does not delete the one it replaces, hence the delete.
    m_icons->setModel(model);
    QItemSelectionModel *unused = m_icons->selectionModel();
    m_icons->setSelectionModel(shared);
    delete unused;
    connect(shared, &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT selectionChanged(); });

    QHeaderView *header = m_details->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // Applies to all sections, so the stretch for column 0 has to follow it.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The name takes what the other columns leave, so the columns fill the width and none
    // is cut off at the window's first size.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setMinimumSectionSize(48);
    for (int column = 1; column < model->columnCount(); ++column)
        header->resizeSection(column, DetailsColumnWidth(*model, column, m_details->fontMetrics()));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Archive order until a header is clicked; the clicked order then holds for the session.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the current indicator, so the -1 above must already be
    // set.
    m_details->setSortingEnabled(true);
}

QItemSelectionModel *TItemListView::selectionModel() const
{
    // Null until setModel has run, which selectedRows and clearSelection check for.
    return m_details->selectionModel();
}

void TItemListView::setViewStyle(int style)
{
    m_style = style;
    switch (style) {
    case StyleLargeIcon:
    case StyleSmallIcon: {
        const int picture = style == StyleLargeIcon ? 64 : 32;
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(picture, picture));
        // Room for the picture and two lines of caption under it.
        const int lineHeight = fontMetrics().height();
        // For large icons and a line height of 16 this gives 64 + 48 = 112 wide and 64 + 32 + 14 +
        // 6 = 116 high.
        m_icons->setGridSize(QSize(picture + 48, picture + 2 * lineHeight + 14 + IconCellDelegate::TopMargin));
        m_icons->setSpacing(0);
        m_icons->setItemDelegate(m_iconDelegate);
        setCurrentWidget(m_icons);
        break;
    }
    case StyleList:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(SmallPictureSize, SmallPictureSize));
        // An empty size turns off the grid the icon styles set, so item sizes decide the layout
        // again.
        m_icons->setGridSize(QSize());
        m_icons->setSpacing(1);
        m_icons->setItemDelegate(m_listDelegate);
        setCurrentWidget(m_icons);
        break;
    // Any other number is recorded as StyleDetails, keeping m_style in step with the view shown.
    default:
        m_style = StyleDetails;
        setCurrentWidget(m_details);
        break;
    }
}

QAbstractItemView *TItemListView::currentView() const
{
    return m_style == StyleDetails ? static_cast<QAbstractItemView *>(m_details) : m_icons;
}

bool TItemListView::ownsFocusOf(const QWidget *window) const
{
    const QWidget *focus = window->focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

std::vector<int> TItemListView::selectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no row order, so the ascending order is made here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TItemListView::clearSelection()
{
    // clear also drops the current index, which clearSelection on the selection model would keep.
    if (selectionModel())
        selectionModel()->clear();
}

void TItemListView::scrollToRow(int row)
{
    QAbstractItemView *view = currentView();
    // Rows past the end are ignored, as are all rows while the model hides them and reports a
    // count of 0.
    if (view->model() && row < view->model()->rowCount())
        view->scrollTo(view->model()->index(row, 0));
}

void TItemListView::repaintRows()
{
    m_details->viewport()->update();
    m_icons->viewport()->update();
}

void TItemListView::setBaseColour(const QColor &colour)
{
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_details), static_cast<QAbstractItemView *>(m_icons)})
        SetViewportBase(view, colour);
}

} // namespace arkelo

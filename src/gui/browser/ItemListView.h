#pragma once

// ListView1: the item list in its four view styles over one model and one selection.
// Details is a header view with columns; large icons, small icons and list are one list
// view in its icon or list mode. Both views ask the model only for the rows they paint.

#include <QStackedWidget>

#include <vector>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QModelIndex;
class QTreeView;

namespace arkelo {

// ListViewStyle values.
enum ViewStyle : int {
    StyleLargeIcon = 1,
    StyleSmallIcon = 2,
    StyleList = 3,
    StyleDetails = 4,
};

// Paints the empty part of `view` in `colour`. Only the viewport takes the colour: a
// palette set on the view would reach its header and scroll bars and have them all
// repainted, though nothing on them uses the colour.
void SetViewportBase(QAbstractItemView *view, const QColor &colour);

class TItemListView final : public QStackedWidget {
    Q_OBJECT
public:
    explicit TItemListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    QItemSelectionModel *selectionModel() const;

    void setViewStyle(int style);
    int viewStyle() const { return m_style; }

    // The view that shows the rows now, and whether it (or the other) holds the focus of
    // its window.
    QAbstractItemView *currentView() const;
    bool ownsFocusOf(const QWidget *window) const;

    // Selected rows, ascending.
    std::vector<int> selectedRows() const;
    void clearSelection();
    void scrollToRow(int row);
    // Paints every row again (after their pictures were reset).
    void repaintRows();

    // SetViewportBase for both views.
    void setBaseColour(const QColor &colour);

    QTreeView *detailsView() const { return m_details; }
    QListView *iconView() const { return m_icons; }

Q_SIGNALS:
    void rowDoubleClicked();
    void selectionChanged();
    void contextMenuRequested(const QPoint &globalPos);

private:
    QTreeView *m_details;
    QListView *m_icons;
    QAbstractItemDelegate *m_iconDelegate;
    QAbstractItemDelegate *m_listDelegate;
    int m_style = StyleDetails;
};

} // namespace arkelo

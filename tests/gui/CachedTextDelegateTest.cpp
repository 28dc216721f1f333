// The row views' delegate must paint every cell exactly as Qt's own delegate does: plain,
// CJK, right-aligned, elided, two-line and empty texts, pictures, the selected and the
// current row, with cold and warm layouts, and again after the font changes; and it
// forgets its layouts when the model resets.

#include "gui/browser/CachedTextDelegate.h"
#include "gui/common/KindIcons.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

QImage render(QTreeView &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Empty when the pictures are equal, else where they differ.
QString difference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    QRect area;
    int pixels = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                area |= QRect(x, y, 1, 1);
                ++pixels;
            }
    if (pixels == 0)
        return {};
    return QStringLiteral("%1 pixels differ in (%2,%3) %4x%5")
        .arg(pixels).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
}

void fill(QStandardItemModel &model)
{
    const QString names[] = {
        QStringLiteral("IMG_00001.jpg"),
        QStringLiteral("文件夹 12"),
        QStringLiteral("a name far too long for its column, so that the style elides it in the middle.txt"),
        QStringLiteral("two\nlines"),
        QString(),
        QStringLiteral("照片文件"),
    };
    model.setColumnCount(3);
    for (const QString &name : names) {
        auto *first = new QStandardItem(KindIcon(3), name);
        auto *second = new QStandardItem(QStringLiteral("照片文件"));
        auto *third = new QStandardItem(name.isEmpty() ? QString() : QStringLiteral("4,032 KB"));
        third->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model.appendRow({first, second, third});
    }
}

// A folder tree (one column, focus on the cell) or a details list (columns, focus on the
// row) over its own model, with the current and a selected row.
struct RowView {
    explicit RowView(bool details, int nameWidth)
    {
        fill(model);
        view.setModel(&model);
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setIconSize(QSize(20, 20));
        view.setAllColumnsShowFocus(details);
        view.setHeaderHidden(!details);
        view.header()->resizeSection(0, nameWidth);
        view.resize(480, 220);
        view.show();
        view.activateWindow();
        view.setFocus();
        view.setCurrentIndex(model.index(1, 0));
        view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStandardItemModel model;
    QTreeView view;
};

TEST(CachedTextDelegate, PaintsLikeTheStyledDelegate)
{
    // One delegate for both views, as in the main window; their name columns differ in width.
    RowView tree(false, 170);
    RowView details(true, 200);
    CachedTextDelegate cached;
    QStyledItemDelegate styled;
    cached.watch(&tree.model);
    cached.watch(&details.model);
    // The current row: a text with the focus frame over it, then an empty cell.
    for (const int current : {1, 4}) {
        for (const int pointSize : {0, 13}) {
            for (RowView *row : {&tree, &details}) {
                SCOPED_TRACE(row == &tree ? "folder tree" : "details list");
                QTreeView &view = row->view;
                view.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
                view.selectionModel()->setCurrentIndex(row->model.index(current, 0), QItemSelectionModel::NoUpdate);
                if (pointSize > 0) {
                    QFont font = view.font();
                    font.setPointSize(pointSize);
                    view.setFont(font);
                }
                view.setItemDelegate(&styled);
                const QImage expected = render(view);
                view.setItemDelegate(&cached);
                EXPECT_EQ(difference(render(view), expected), QString()) << "first paint, row " << current << ", point size " << pointSize;
                EXPECT_EQ(difference(render(view), expected), QString()) << "second paint, row " << current << ", point size " << pointSize;
            }
        }
    }
    EXPECT_GT(cached.layoutCount(), 0u);
    details.model.clear();
    EXPECT_EQ(cached.layoutCount(), 0u) << "a reset model has other rows";
    for (RowView *row : {&tree, &details})
        row->view.setItemDelegate(nullptr);
}

} // namespace
} // namespace arkelo

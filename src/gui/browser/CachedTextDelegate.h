#pragma once

// The delegate of the single-line row views (the folder tree and the details list). It
// paints a cell exactly as QStyledItemDelegate does, but lays out each distinct cell text
// once: the style lays a cell's text out anew several times on every paint (to measure it,
// to check for eliding, to draw it), and that shaping, with its font fallback for CJK
// names, is most of what a screen of rows costs. Repeated texts (a column of "照片文件")
// share one layout, and so do views that share the delegate. Layouts are kept until a
// watched model resets (its rows are other rows then) or the font changes, and at most
// MaxTexts of them.
//
// Cells whose text would be elided, wrapped or broken into lines, or whose selection covers
// only the text, are left to QStyledItemDelegate.

#include <QFont>
#include <QStyledItemDelegate>

#include <memory>
#include <unordered_map>

class QAbstractItemModel;
class QTextLayout;

namespace arkelo {

class CachedTextDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr size_t MaxTexts = 4096;
    // The line width left-aligned texts are laid out on: wider than any cell.
    static constexpr int AnyWidth = 1 << 20;

    explicit CachedTextDelegate(QObject *parent = nullptr);
    ~CachedTextDelegate() override;

    // Forgets the layouts whenever `model` resets.
    void watch(const QAbstractItemModel *model);
    void forgetTexts();
    // How many layouts are kept.
    size_t layoutCount() const { return m_layouts.size(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Key {
        QString text;
        int width;
        int alignment;
        Qt::LayoutDirection direction;
        bool operator==(const Key &other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &key) const;
    };

    // The text of `option` laid out on lines of `width` pixels, as the style lays it out.
    const QTextLayout &layout(const QStyleOptionViewItem &option, int width) const;
    // Paints the cell with its kept layout; false when the style has to paint it.
    bool paintPlainLine(QPainter *painter, const QStyleOptionViewItem &opt, const QStyle *style) const;

    mutable QFont m_font;
    mutable std::unordered_map<Key, std::unique_ptr<QTextLayout>, KeyHash> m_layouts;
};

} // namespace arkelo

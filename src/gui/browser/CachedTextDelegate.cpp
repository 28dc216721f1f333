#include "CachedTextDelegate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace arkelo {

CachedTextDelegate::CachedTextDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

CachedTextDelegate::~CachedTextDelegate() = default;

size_t CachedTextDelegate::KeyHash::operator()(const Key &key) const
{
    return qHashMulti(0, key.text, key.width, key.alignment, int(key.direction));
}

void CachedTextDelegate::watch(const QAbstractItemModel *model)
{
    connect(model, &QAbstractItemModel::modelReset, this, &CachedTextDelegate::forgetTexts);
}

void CachedTextDelegate::forgetTexts()
{
    m_layouts.clear();
}

const QTextLayout &CachedTextDelegate::layout(const QStyleOptionViewItem &option, int width) const
{
    if (option.font != m_font) {
        m_layouts.clear();
        m_font = option.font;
    }
    const Qt::Alignment alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);
    // Only a line that is not left-aligned places its glyphs by its width; a left-aligned
    // text gets one layout for every width, so the tree and the list share their names.
    const bool placedByWidth = alignment & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    const int lineWidth = placedByWidth ? width : AnyWidth;
    Key key{option.text, lineWidth, int(alignment), option.direction};
    auto found = m_layouts.find(key);
    if (found != m_layouts.end())
        return *found->second;
    if (m_layouts.size() >= MaxTexts)
        m_layouts.clear();

    // The options and line the style's own text drawing uses, so that the glyphs land on the
    // same pixels.
    auto text = std::make_unique<QTextLayout>(option.text, option.font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(alignment);
    text->setTextOption(textOption);
    // Else the layout drops its glyphs at endLayout and shapes the text again for every draw.
    text->setCacheEnabled(true);
    text->beginLayout();
    for (qreal height = 0;;) {
        QTextLine line = text->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    text->endLayout();
    return *m_layouts.emplace(std::move(key), std::move(text)).first->second;
}

void CachedTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    if (!paintPlainLine(painter, opt, style))
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

bool CachedTextDelegate::paintPlainLine(QPainter *painter, const QStyleOptionViewItem &opt, const QStyle *style) const
{
    // Without its text the cell keeps its rectangles as long as the selection covers the
    // whole cell, so the style can paint background and picture as usual.
    if (!opt.showDecorationSelected || (opt.features & QStyleOptionViewItem::WrapText) || (opt.state & QStyle::State_Editing))
        return false;
    const QWidget *widget = opt.widget;
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    if (opt.text.isEmpty()) {
        // The style would only measure the empty text.
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        return true;
    }
    bare.state &= ~QStyle::State_HasFocus;
    const QRect cellText = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = cellText.adjusted(margin, 0, -margin, 0);
    const QTextLayout &text = layout(opt, textRect.width());
    const QRectF bounds = text.boundingRect();
    if (text.lineCount() != 1 || text.lineAt(0).naturalTextWidth() > textRect.width() || bounds.height() > textRect.height())
        return false;

    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    const bool enabled = opt.state & QStyle::State_Enabled;
    const bool selected = opt.state & QStyle::State_Selected;
    QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, bounds.size().toSize(), textRect);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    text.draw(painter, QPointF(textRect.x(), placed.top()));
    // The focus frame is tinted inside, so like the style we draw it over the text.
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &bare, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                                  selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
    return true;
}

} // namespace arkelo

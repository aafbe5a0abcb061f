/*
 * Paints and edits the cells of a DataGrid, asking the grid what kind of column each model column
 * maps to. A check column is drawn as one centred check box and toggled here by a left-button
 * release or Space. A number field too wide for its cell is painted in a fitted smaller font while
 * the grid is asked to widen the section. Other cells use the standard styled painting. Columns
 * flagged editButton get a drawn button in the current cell and, in a line editor, a trailing
 * action; both end in DataGrid::clickEditButton.
 */
#include "griddelegate.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "datagrid.h"
#include "dataset.h"
#include "gridnumbers.h"
#include "gridview.h"

namespace {

// Width in pixels of the ellipsis button at the cell's right edge; editButtonRect caps it at the
// cell's width.
constexpr int ButtonWidth = 18;

// Builds a 14x14 transparent pixmap with three dots on one row, for the line editor's trailing
// action; it is built anew on each call.
QIcon ellipsisIcon()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2f, 0x4f, 0x7f));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(3 + i * 4, 10), 1.2, 1.2);
    return QIcon(pixmap);
}

// A rounded gradient box, flat when sunken, with three dots 3.5 pixels apart just below the
// centre. The painter is saved and restored so the cell painting around it keeps its pen, brush
// and hints.
void drawEllipsisButton(QPainter *painter, const QRect &rect, bool sunken)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, sunken ? QColor(0xcd, 0xda, 0xea) : QColor(0xff, 0xff, 0xff));
    fill.setColorAt(1, sunken ? QColor(0xcd, 0xda, 0xea) : QColor(0xdd, 0xe6, 0xf1));
    painter->setBrush(fill);
    painter->setPen(QColor(0x8e, 0xa5, 0xc3));
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x2f, 0x4f, 0x7f));
    const qreal y = rect.center().y() + 2.5;
    const qreal x = rect.center().x() + 0.5;
    for (int i = -1; i <= 1; ++i)
        painter->drawEllipse(QPointF(x + i * 3.5, y), 1.1, 1.1);
    painter->restore();
}

} // namespace

GridDelegate::GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// Keeps a one-pixel inset at top, bottom and right: a cell from x 100 to 199 gives x 182 and width
// 17; a cell only 10 wide gives width 9 starting at its left edge.
QRect GridDelegate::editButtonRect(const QRect &cell)
{
    const int width = qMin(ButtonWidth, cell.width());
    return QRect(cell.right() - width + 1, cell.top() + 1, width - 1, cell.height() - 2);
}

// The view's model column is mapped to the grid column before its kind is asked.
bool GridDelegate::isCheckCell(const QModelIndex &index) const
{
    return m_grid->isCheckColumn(m_grid->columnOfSection(index.column()));
}

// Decided from the data set's field kind by model column, so without a data set, or beyond its
// fields, a cell is never a number cell.
bool GridDelegate::isNumberCell(const QModelIndex &index) const
{
    const DataSet *set = m_grid->dataSet();
    return set && index.column() < set->fieldCount() &&
           GridNumbers::isNumberKind(set->fieldKind(index.column()));
}

// A section with no grid column (-1) never has a button.
bool GridDelegate::hasButton(const QModelIndex &index) const
{
    const int column = m_grid->columnOfSection(index.column());
    return column >= 0 && m_grid->column(column).editButton;
}

// A check state from the model wins; otherwise a string counts as checked when, trimmed, it equals
// the first literal, "1" or "true" in any case, and any other value goes by QVariant::toBool.
bool GridDelegate::checked(const QModelIndex &index)
{
    const QVariant state = index.data(Qt::CheckStateRole);
    if (state.isValid())
        return state.toInt() == Qt::Checked;
    const QVariant value = index.data(Qt::EditRole);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text == QStringLiteral("是") || text == QLatin1String("1") ||
               text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return value.toBool();
}

// Ctrl+Tab and Ctrl+Backtab commit and close the editor, then send the same key to the view so it
// acts as it would with no editor open; the event is consumed. Other keys go to the base filter.
bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, NoHint);
            QKeyEvent leave(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_grid->view(), &leave);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The row colour tells the order's state (refund, printed); the current row must too.
    if ((option->state & QStyle::State_Selected) && index.data(Qt::ForegroundRole).isValid())
        option->palette.setBrush(QPalette::HighlightedText, option->palette.brush(QPalette::Text));
}

// The button is drawn after the cell on every path below, only in the view's current cell.
void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (isCheckCell(index)) {
        // Background and selection are drawn with no text and no built-in indicator, then one
        // style check box centred in the cell whatever the alignment.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionButton box;
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
        box.rect = QRect(option.rect.center().x() - w / 2, option.rect.center().y() - h / 2, w, h);
        box.state = QStyle::State_Enabled | (checked(index) ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else if (isNumberCell(index)) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The room the style leaves for the text inside the cell.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).width() - 2 * margin;
        // Text is never elided here: if it needs more than the room, the font is fitted to the
        // room and the section asked to grow by the shortfall, e.g. a 60-pixel cell with room 50
        // and text 70 wide asks for 80.
        const int advance = opt.fontMetrics.horizontalAdvance(opt.text);
        if (advance > room) {
            opt.font = GridNumbers::fitted(opt.font, opt.text, room);
            opt.fontMetrics = QFontMetrics(opt.font);
            m_grid->widenSection(index.column(), option.rect.width() + advance - room);
        }
        opt.textElideMode = Qt::ElideNone;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }

    const auto *view = qobject_cast<const QAbstractItemView *>(widget);
    if (view && hasButton(index) && view->currentIndex() == index)
        drawEllipsisButton(painter, editButtonRect(option.rect), false);
}

// Check cells get no editor, so they change only through editorEvent. A line editor of a button
// column gets a trailing action whose trigger calls the grid's clickEditButton.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (isCheckCell(index))
        return nullptr;
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && hasButton(index)) {
        QAction *button = line->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        button->setToolTip(QStringLiteral("选择"));
        connect(button, &QAction::triggered, m_grid, [grid = m_grid] { grid->clickEditButton(); });
    }
    return editor;
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Returning toggle on a read-only grid still consumes the click without changing anything; a
    // double click is consumed so no text editor opens.
    if (isCheckCell(index)) {
        const bool editable =
            !m_grid->isReadOnly() && (model->flags(index) & Qt::ItemIsUserCheckable);
        bool toggle = false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            toggle = mouse->button() == Qt::LeftButton &&
                     option.rect.contains(mouse->position().toPoint());
            break;
        }
        case QEvent::MouseButtonDblClick:
            return true; // no text editor for a check box
        case QEvent::KeyPress:
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
            break;
        default:
            break;
        }
        if (!toggle || !editable)
            return toggle;
        // Writes the opposite of what checked reads, so a cell whose value is text toggles too.
        model->setData(index, checked(index) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }

    // A release on the button counts only if the cell was current before the press, so the click
    // that makes a cell current does not also press its button; outside a GridView it never
    // counts.
    if (hasButton(index) && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *view = qobject_cast<const GridView *>(option.widget);
        const bool wasCurrent = view && view->currentBeforePress() == index;
        if (mouse->button() == Qt::LeftButton && wasCurrent &&
            editButtonRect(option.rect).contains(mouse->position().toPoint())) {
            m_grid->clickEditButton();
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

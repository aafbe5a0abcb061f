#include "gridview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>

#include "datagrid.h"
#include "dataset.h"
#include "explainederror.h"
#include "gridheader.h"
#include "handlerguard.h"

GridView::GridView(DataGrid *grid) : QTableView(grid), m_grid(grid) {}

void GridView::handInEdit()
{
    if (state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::holdGeometries()
{
    ++m_geometriesHeld;
}

void GridView::releaseGeometries()
{
    if (m_geometriesHeld > 0 && --m_geometriesHeld == 0 && m_geometriesPending) {
        m_geometriesPending = false;
        updateGeometries();
    }
}

void GridView::updateGeometries()
{
    if (m_geometriesHeld > 0) {
        m_geometriesPending = true;
        return;
    }
    QTableView::updateGeometries();
    auto *titles = qobject_cast<GridHeader *>(horizontalHeader());
    QHeaderView *rows = verticalHeader();
    if (QToolButton *button = m_grid->indicatorButton()) {
        const bool shown = titles && !titles->isHidden() && !rows->isHidden();
        button->setVisible(shown);
        if (shown) {
            button->setGeometry(rows->x(), titles->y(), rows->width(), titles->titleHeight());
            button->raise();
        }
    }
    Q_EMIT geometriesUpdated();
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (!current.isValid()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    if (m_userMove)
        Q_EMIT columnChosen(current.column());
    const bool rowOnly = current.column() == m_currentColumn;
    m_currentColumn = current.column();
    if (!isVisible())
        m_keepSidewaysOnShow = rowOnly;
    if (!rowOnly) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // Scrolled to the cell, then put back sideways: the row shows, the user's columns stay.
    QScrollBar *sideways = horizontalScrollBar();
    const int position = sideways->value();
    QTableView::currentChanged(current, previous);
    sideways->setValue(position);
}

bool GridView::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        const bool done = QTableView::event(event);
        m_grid->fitWidestValues();
        return done;
    }
    if (event->type() != QEvent::Show || !m_keepSidewaysOnShow)
        return QTableView::event(event);
    m_keepSidewaysOnShow = false;
    QScrollBar *sideways = horizontalScrollBar();
    const int position = sideways->value();
    const bool done = QTableView::event(event);
    sideways->setValue(position);
    return done;
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Tab walks the cells; Ctrl+Tab (with Shift: backwards) leaves the grid for the next
    // control, as in Qt's item views.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        const bool forward =
            event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // The widget's own chain walk: the item view's would walk the cells.
        QWidget::focusNextPrevChild(forward);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier) &&
        m_grid->hasEditButton(m_grid->currentField())) {
        m_grid->clickEditButton();
        event->accept();
        return;
    }
    // Ctrl+Home and Ctrl+End go to the list's ends through the data set: the view knows only
    // the rows read so far, and the data set lands on the last row once the rest is in.
    const bool toEnd = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    DataSet *rows = m_grid->dataSet();
    if (toEnd && rows && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        event->accept();
        try {
            explainFailure(DataSet::editNotSavedText(), [&] {
                if (event->key() == Qt::Key_End)
                    rows->lastWithoutWaiting();
                else
                    rows->firstWithoutWaiting();
            });
        } catch (...) {
            // A pending edit could not be posted: the data set took it back, the row stays.
            reportFailure(std::current_exception());
        }
        return;
    }
    const QScopedValueRollback<bool> user(m_userMove, true);
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    m_currentBeforePress = currentIndex();
    const QScopedValueRollback<bool> user(m_userMove, true);
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    const QScopedValueRollback<bool> user(m_userMove, true);
    QTableView::mouseMoveEvent(event);
}

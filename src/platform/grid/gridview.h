#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class DataGrid;

// The table of a DataGrid. Keeps the indicator button on the top-left cell, remembers which
// cell was current before a click (the ellipsis button only answers in the current cell) and
// takes Ctrl+Enter as a press of that button. A current cell that only changes its row (moved
// by the data set, a requery, the arrow keys) leaves the sideways position alone.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(DataGrid *grid);

    QModelIndex currentBeforePress() const { return m_currentBeforePress; }
    // Saves and closes the cell editor open on the current cell, as moving off it does.
    void handInEdit();

    // Every section moved lays the view out again, measuring every title. A grid that moves
    // many sections at once holds the layout and has it done once when released. Calls nest.
    void holdGeometries();
    void releaseGeometries();

Q_SIGNALS:
    void geometriesUpdated();
    // The user put the current cell on a column of this view (a click, a key), as opposed to
    // another view of the same model or the model itself moving it.
    void columnChosen(int modelColumn);

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    DataGrid *m_grid;
    QPersistentModelIndex m_currentBeforePress;
    int m_currentColumn = -1; // of the last valid current cell
    // A hidden view scrolls to its current cell when shown; for a new row only, not sideways.
    bool m_keepSidewaysOnShow = false;
    bool m_userMove = false; // inside this view's own mouse or key handling
    int m_geometriesHeld = 0;
    bool m_geometriesPending = false;
};

#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class DataGrid;

// The table of a DataGrid. Keeps the indicator button on the top-left cell, remembers which
// cell was current before a click (the ellipsis button only answers in the current cell) and
// takes Ctrl+Enter as a press of that button.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(DataGrid *grid);

    QModelIndex currentBeforePress() const { return m_currentBeforePress; }

Q_SIGNALS:
    void geometriesUpdated();

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    DataGrid *m_grid;
    QPersistentModelIndex m_currentBeforePress;
};

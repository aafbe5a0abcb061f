#pragma once

#include <QString>
#include <QWidget>

class DataGrid;

// The footer rows under the rows of a DataGrid, cell for cell under the columns and scrolled
// sideways with them.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid);

    // The width of a column whose footer shows `text` whole.
    int cellWidthFor(const QString &text) const;
    // A footer never cuts a number: a shown column too narrow for one of its footer numbers
    // widens to it.
    void fitColumns();

    // True inside paintEvent().
    bool isPainting() const { return m_painting; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
    bool m_painting = false;
};

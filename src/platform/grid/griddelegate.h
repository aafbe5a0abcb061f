#pragma once

#include <QStyledItemDelegate>

class DataGrid;

// Draws and edits the cells of a DataGrid: check boxes for yes/no fields, numbers never cut
// (a narrow column widens to them and shrinks their text meanwhile) and the ellipsis button in
// the current cell of the columns that have one.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the ellipsis button sits in a cell.
    static QRect editButtonRect(const QRect &cell);

protected:
    // Ctrl+Tab in a cell's editor keeps the value and leaves the grid, as it does outside one.
    bool eventFilter(QObject *object, QEvent *event) override;
    // A selected row keeps its own text colour: the selection shows as a background only.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool isCheckCell(const QModelIndex &index) const;
    bool isNumberCell(const QModelIndex &index) const;
    bool hasButton(const QModelIndex &index) const;
    static bool checked(const QModelIndex &index);

    DataGrid *m_grid;
};

#pragma once

#include <QStringList>

#include "griddelegate.h"

// The cells of a grid with a "是"/"否" field: such a cell is edited in a list holding only
// those two values, so that nothing else (a stray barcode scan) can be stored there. Every
// other cell is edited as the grid's own delegate does.
class YesNoDelegate : public GridDelegate {
    Q_OBJECT
public:
    YesNoDelegate(DataGrid *grid, const QStringList &fields);

    // The values a yes/no text field holds.
    static QStringList values();

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    bool isYesNoCell(const QModelIndex &index) const;

    DataGrid *m_grid;
    QStringList m_fields;
};

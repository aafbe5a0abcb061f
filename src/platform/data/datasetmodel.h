#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>

#include "dataset.h"

// A table model over a DataSet. Several views may share one model and so one current row:
// the model's selection model follows the data set's current row and moves it. The current
// cell keeps its field when the rows are read again, sorted or filtered.
// Display: dates "yyyy-MM-dd" (with " H:mm:ss" when not midnight), currency with 2 decimals,
// other numbers in their shortest form, Bool fields as check boxes. Edits of writable fields
// go through the data set and are posted at once unless setPostOnEdit(false); a failed post,
// at once or when the current row moves, is shown in the failure box and the edit is taken
// back, so the grid shows what the table holds.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const;
    QItemSelectionModel *selectionModel() const; // share this between views

    void setColumnTitle(const QString &field, const QString &title);
    QString columnTitle(const QString &field) const;
    // Row text colour, asked per visible row (ForegroundRole).
    void setRowColour(std::function<QVariant(const DataSet &, int row)> colour);

    // No cell is editable while read-only; single fields may be made read-only too.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setFieldReadOnly(const QString &field, bool readOnly);
    // When off, an edit stays pending in the data set (posted on a row change or by post()).
    void setPostOnEdit(bool post);
    bool postOnEdit() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

    ~DataSetModel() override;

private:
    void syncSelection(); // moves the selection's current index to the data set's row
    struct Private;
    Private *d;
};

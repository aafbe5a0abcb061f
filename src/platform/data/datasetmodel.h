#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>

#include "platform/data/dataset.h"

// A table model over a DataSet. Several views may share one model and so one current row:
// the model's selection model follows the data set's current row and moves it.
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

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Private;
    Private *d;
};

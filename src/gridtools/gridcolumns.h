#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "sqlvalue.h"

class DataGrid;
class DataSet;

// What the grid tools see of a grid: its visible columns in shown order and the rows in the
// grid's sorted, filtered order, with values read as the cells show them.
struct GridColumns {
    QStringList fields;
    QStringList titles;
    QList<int> fieldIndexes; // in the data set
    QList<FieldKind> kinds;
    QList<int> widths;

    int count() const { return fields.size(); }
    // The visible columns of the grid that name a field of its data set.
    static GridColumns of(const DataGrid &grid);
};

// The data set the tools work on, or nullptr when the grid is missing, its data set closed
// or empty: every tool then does nothing.
DataSet *usableDataSet(const DataGrid *grid);

// The text of a value as the grid cell shows it.
QString cellText(const DataSet &set, int row, int fieldIndex);

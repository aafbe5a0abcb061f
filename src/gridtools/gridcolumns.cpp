/*
 * Reduces a grid to what the tools read from it: parallel lists of its visible columns that exist
 * in the data set, a check that gives a data set worth working on, and a cell's text as the grid
 * shows it.
 */
#include "gridcolumns.h"

#include "datagrid.h"
#include "dataset.h"
#include "gridvalues.h"

GridColumns GridColumns::of(const DataGrid &grid)
{
    GridColumns result;
    const DataSet *set = grid.dataSet();
    if (!set)
        return result;
    QList<DataGrid::Column> columns = grid.columns();
    // A grid with no columns defined shows every field of its data set, each titled by its own
    // name, 80 wide.
    if (columns.isEmpty()) {
        for (const QString &name : set->fieldNames())
            columns.append(DataGrid::Column::of(name, name, 80));
    }
    for (const DataGrid::Column &column : columns) {
        const int index = set->fieldIndex(column.field);
        // Skipping hidden columns and columns with no field in the data set keeps all five lists
        // the same length, so index c means the same column in each.
        if (!column.visible || index < 0)
            continue;
        result.fields.append(column.field);
        result.titles.append(column.title);
        result.fieldIndexes.append(index);
        result.kinds.append(set->fieldKind(index));
        result.widths.append(column.width);
    }
    return result;
}

DataSet *usableDataSet(const DataGrid *grid)
{
    if (!grid)
        return nullptr;
    DataSet *set = grid->dataSet();
    if (!set || !set->isOpen() || set->isEmpty())
        return nullptr;
    return set;
}

QString cellText(const DataSet &set, int row, int fieldIndex)
{
    return GridValues::filterText(set.value(row, fieldIndex), set.fieldKind(fieldIndex));
}

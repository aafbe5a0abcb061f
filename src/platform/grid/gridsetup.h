#pragma once

#include <QString>
#include <QStringList>

class DataGrid;

// Set-up operations that windows apply to their grids when they are first shown. They keep
// no state and touch nothing but the grid and the read-only layout file Grid.ini.

// Standard behaviour: title buttons that sort by one or (Ctrl) several columns in memory,
// multi-level titles, columns of 180 pixels or more cut to 100, the saved layout, the filter
// row when asked for, and the indicator drop-down.
void SetupGrid(DataGrid *grid, bool filterRow);

// Applies the layout that Grid.ini in the program folder holds for the grid, in the section
// "<owner class>$<grid name>". A missing file or section leaves the grid as designed. A key
// "<grid name>.<field>" holds the words: position (from 0), width, sort mark (0 none,
// 1 ascending, 2 descending), visible (0 or not), sort index (from 1), drop-down rows,
// drop-down width, title. A word that is missing or not a number leaves its property, except
// the sort index, which becomes 0 (as for columns without a key); fewer than eight words empty
// the title. "(Default)" holds the row height and row lines, 0 when missing. Restored sort
// marks sort the data set, at once or when it opens.
void RestoreGridLayout(DataGrid *grid);

// Makes the indicator cell a drop-down button; its menu comes from indicatorMenuAboutToShow.
void ShowIndicatorMenu(DataGrid *grid);

// Footer rows. Mode 1: "条数" and the record count; mode 2: "合计" and the value kind under
// the listed fields (several calls add up); mode 3: both, in two rows. `fields` are names
// separated by ","; `kind` is a DataGrid::FooterKind number. Grids of fewer than two columns
// are left alone.
void SetGridFooter(DataGrid *grid, const QString &fields, int mode, int kind);

// The words of a Grid.ini layout value: blanks and at most one comma between words; two commas
// in a row give an empty word; a word in double quotes may hold blanks ("" is a quote).
QStringList gridLayoutWords(const QString &value);

#pragma once

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>

#include "datagrid.h"
#include "datasetmodel.h"

class DataSet;

// The texts of a grid's footer cells over a model's data set. A text is computed when first
// asked for after invalidate() and kept until the next: footers are painted far more often
// than the rows change, and a sum runs over every visible row.
class GridFooterCache {
public:
    void setModel(const DataSetModel *model);
    // Sums, averages and counts are empty while off.
    void setSumsActive(bool on);
    bool sumsActive() const { return m_sums; }
    void invalidate(); // the rows, the current row or the footers changed

    // The text of footer row `footerRow` of grid column `column`, whose footer is `footer` and
    // whose own field is `columnField` (read when the footer names no field).
    QString text(int footerRow, int column, const DataGrid::Footer &footer,
                 const QString &columnField);

    // What a footer shows, worked out afresh: Text its text, FieldValue the current row's value
    // as the cell shows it, Sum, Average and Count over the visible rows.
    QString compute(const DataGrid::Footer &footer, const QString &columnField) const;
    // True when the footer shows a number (a sum, average or count, or the value of a number
    // field), which the grid never cuts.
    static bool showsNumber(const DataGrid::Footer &footer, const QString &columnField,
                            const DataSet *set);

private:
    QPointer<const DataSetModel> m_model;
    bool m_sums = false;
    QHash<QPair<int, int>, QString> m_texts;
};

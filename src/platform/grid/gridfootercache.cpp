/*
 * Computes footer cell texts and caches them by footer row and grid column. text() returns a
 * cached entry, or calls compute() and stores the result, including empty ones, so a blank cell is
 * not recomputed either. Only invalidate(), which setModel() and setSumsActive() also run, clears
 * the entries.
 */
#include "gridfootercache.h"

#include "dataset.h"
#include "gridnumbers.h"
#include "gridvalues.h"

namespace {

QString fieldOf(const DataGrid::Footer &footer, const QString &columnField)
{
    return footer.field.isEmpty() ? columnField : footer.field;
}

} // namespace

void GridFooterCache::setModel(const DataSetModel *model)
{
    m_model = model;
    invalidate();
}

void GridFooterCache::setSumsActive(bool on)
{
    m_sums = on;
    invalidate();
}

void GridFooterCache::invalidate()
{
    m_texts.clear();
}

QString GridFooterCache::text(int footerRow, int column, const DataGrid::Footer &footer,
                              const QString &columnField)
{
    // The key holds no part of the footer itself, so a changed footer keeps showing its old text
    // until invalidate().
    const QPair<int, int> key(footerRow, column);
    auto it = m_texts.constFind(key);
    if (it != m_texts.cend())
        return it.value();
    const QString made = compute(footer, columnField);
    m_texts.insert(key, made);
    return made;
}

QString GridFooterCache::compute(const DataGrid::Footer &footer, const QString &columnField) const
{
    using Kind = DataGrid::FooterKind;
    const DataSet *set = m_model ? m_model->dataSet() : nullptr;
    const QString field = fieldOf(footer, columnField);
    switch (footer.kind) {
    case Kind::None:
        return {};
    case Kind::Text:
        return footer.text;
    case Kind::FieldValue: {
        // Without a current row (an index below zero) the cell is empty.
        if (!set || set->currentRow() < 0)
            return {};
        const int f = set->fieldIndex(field);
        // The field must also be a column of the model, which supplies the text as the cell shows
        // it.
        if (f < 0 || f >= m_model->columnCount())
            return {};
        return m_model->data(m_model->index(set->currentRow(), f), Qt::DisplayRole).toString();
    }
    case Kind::Sum:
    case Kind::Average:
    case Kind::Count:
        // Rows still pending are added up once they are in (the model's rowsInserted).
        if (!m_sums || !set || !set->isOpen() || set->rowsPending())
            return {};
        return GridValues::aggregate(*set, field, footer.kind);
    }
    return {};
}

bool GridFooterCache::showsNumber(const DataGrid::Footer &footer, const QString &columnField,
                                  const DataSet *set)
{
    using Kind = DataGrid::FooterKind;
    switch (footer.kind) {
    case Kind::Sum:
    case Kind::Average:
    case Kind::Count:
        return true;
    case Kind::FieldValue: {
        // A field value counts as a number only when its field is found in the set and is of a
        // number kind; without a set it never does.
        const int f = set ? set->fieldIndex(fieldOf(footer, columnField)) : -1;
        if (f < 0)
            return false;
        return GridNumbers::isNumberKind(set->fieldKind(f));
    }
    case Kind::None:
    case Kind::Text:
        return false;
    }
    return false;
}

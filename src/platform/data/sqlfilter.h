#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;
class DataSet;

// Filters that the user builds (condition lines, the grid's filter row) as where-fragments
// over a data set's fields, for SQLite to apply. Field names come only from the data set's own
// field list, quoted as identifiers; every value is bound; LIKE patterns use escape '\'.
//
// What a filter compares is what the cells show (DisplayText::of), not the stored value: an
// amount 12.5 reads "12.50", a date at midnight has no time, a yes/no reads "是"/"否". For that
// every connection has two SQL functions (registerFunctions):
//   celltext(value, kind)  the text a cell of that FieldKind shows for the stored value
//   celldate(value)        a stored date as StoredDate packs it, or NULL when it is no date
namespace SqlFilter {

struct Filter {
    QString fragment;   // empty: no filter
    QVariantMap values; // by placeholder, without the colon
    QList<int> fields;  // the data set's fields the fragment reads

    bool isEmpty() const { return fragment.isEmpty(); }

    // The field as a quoted identifier; the field is noted as read.
    QString field(const DataSet &set, int field);
    // A new placeholder (":filterN") bound to the value in its stored form.
    QString bind(const QVariant &storedValue);

    // The field's text as its cells show it, never NULL.
    QString shownText(const DataSet &set, int field);
    // "field op value" over the text the field's cells show (op: =, <>, <, >, <=, >=, like,
    // not like; a like value is a pattern for escape '\'), Latin letters in any case. A text
    // column of the update table is compared as stored, so that SQLite may use its index.
    QString compareText(const DataSet &set, int field, const QString &op, const QString &value);
    // The field's number as the data set reads it; NULL when empty. Numeric kinds only.
    QString number(const DataSet &set, int field);
    // The field's date packed as StoredDate does; NULL when it holds no date.
    QString packedDate(const DataSet &set, int field);
};

// A LIKE pattern (for escape '\') in which "%" is the only wildcard: "_" and "\" match
// themselves.
QString likePattern(const QString &text);

// Registers celltext() and celldate() on a connection; Connection does it for each it opens.
// Returns SQLite's result code.
int registerFunctions(sqlite3 *db);

// Puts the filter on the data set in place of any other, or drops the filter when it is empty.
// A data set read by page filters in SQL, so it stays paged. One in memory gets a predicate
// that runs the same fragment through SQLite over each row's values as held (edits and new rows
// included), so both mean the same. Throws DatabaseError.
void apply(DataSet &set, const Filter &filter);

} // namespace SqlFilter

#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "connection.h"
#include "dataset.h"
#include "datasetcolumns.h"
#include "schemacatalogue.h"

class SqlStatement;
struct PagedRowsSnapshot;

// What a data set's rows are read with: the statement and its values, the local sort and the
// SQL filter.
struct RowQuery {
    Connection db;
    QStringList lines;
    QVariantMap params; // by parameterKey()
    QString explicitUpdateTable;
    QHash<QString, FieldKind> expressionKinds; // by lower-case field name
    QList<QPair<QString, Qt::SortOrder>> sortFields;
    QString sqlFilter;
    QVariantMap sqlFilterValues;
    bool sortInBackground = false; // DataSet::setSortInBackground

    QString sql() const { return lines.join(QLatin1Char('\n')); }
    // The table after "from", for a statement that was given no update table.
    static QString guessUpdateTable(const QString &sql);
    QString keySource() const;           // the statement narrowed by the SQL filter
    QVariantMap keySourceValues() const; // the values both of them bind
};

// The fields of the open statement and the values of the rows held ("raw rows"), one
// DataColumn a field. A data set in memory holds every row here, a paged one its page cache.
struct RowFields {
    QString table; // the update table of the open statement, as the schema spells it
    TableInfo tableInfo;
    int idField = -1; // the field holding the update table's counter
    std::vector<DataColumn> columns;
    QHash<QString, int> fieldIndex; // by lower-case name
    int rawCount = 0;

    int field(const QString &name) const; // -1 when missing (case-insensitive)
    // What the statement's fields are, from SQLite's column metadata and the schema catalogue.
    void describe(const RowQuery &query, SqlStatement &statement, const QString &text);
    void appendRow(SqlStatement &statement); // the statement's current row
    void clear();
};

// One way of holding the rows of a data set (pagedrows.md): which rows are visible and in what
// order, where their values are, and what reading, sorting and filtering them costs. The data
// set keeps the cursor, the edit buffer and the signals, and asks its store for rows.
class RowStore {
public:
    // The data set a store serves.
    class Owner {
    public:
        virtual QString dataSetName() const = 0;
        virtual int requireField(const QString &name) const = 0; // throws DatabaseError
        virtual bool viewsQuiet() const = 0;
        virtual bool browsing() const = 0; // open, and no row being edited or appended
        virtual int currentRow() const = 0;
        // Rows read in before the current row move it along, with no signal.
        virtual void setCurrentRowSilently(int row) = 0;
        virtual bool passesFilter(int raw) const = 0; // the predicate filter; true without one
        virtual bool hasMaster() const = 0;
        // The master's values of the link fields, by field of this set; false without them.
        virtual bool masterValues(std::vector<std::pair<int, QVariant>> *values) const = 0;
        // Shows the rows anew once replace() has run, keeping the row with the iid current.
        virtual void rowsReplaced(const QVariant &id, const std::function<void()> &replace) = 0;
        // A sort beside the window was stopped: the rows keep their order, and the sort fields
        // go back to those they were sorted by before it.
        virtual void sortStopped() = 0;
        virtual void emitAboutToAppendRows(int first, int last) = 0;
        virtual void emitRowsAppended() = 0;
        // Rows came after the first page, whether the views were told or not: a list that
        // showed none makes its first row current.
        virtual void rowsArrived() = 0;
        virtual void emitAllRowsRead() = 0;
        virtual void emitTotalsRead() = 0;

    protected:
        ~Owner() = default;
    };

    // A visible row, found again after the visible rows were rebuilt.
    struct RowMark {
        QVariant id;
        int raw = -1;
    };

    virtual ~RowStore() = default;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    virtual bool isPaged() const = 0;
    // Drops the rows; the fields are cleared by the data set.
    virtual void clear() = 0;
    // Reads the rows of the statement into the cleared fields, sorted and filtered. False,
    // having shown nothing, when this store cannot hold them.
    virtual bool load(int expectedRows) = 0;

    // Visible rows.
    virtual int rowCount() const = 0;
    virtual int rawRowCount() const = 0;
    virtual int rawRow(int row) const = 0;    // read in when not held
    virtual int rowOfRaw(int raw) const = 0;  // -1 when not visible
    virtual QVariant idAt(int row) const = 0; // stored form; null without a row or an iid
    // The visible row with the iid, reading pending rows until it comes; -1 when none.
    virtual int findId(const QVariant &id) = 0;
    virtual RowMark mark(int row) const = 0;
    virtual int find(const RowMark &mark) = 0;
    // The first visible row whose field holds the value, compared as DataColumn::matches does.
    virtual int locate(int field, const QVariant &wanted) const = 0;

    // Sort and filter: sort() orders by the query's sort fields, rebuild() makes the visible
    // rows anew after a change of sort, filter or master row.
    virtual void sort() = 0;
    virtual void rebuild() = 0;
    virtual void sqlFilterChanged() = 0;

    // Rows not read yet.
    virtual bool rowsPending() const = 0;
    virtual void fetchAll() = 0;
    // Reads pending rows until one is visible or none are pending.
    virtual void awaitFirstRow() = 0;
    // The rows in their final order: a sort still running beside the window is waited for.
    virtual void awaitOrder() = 0;
    // Before an edit or delete of the current row: what may move it is read first.
    virtual void awaitCurrentRow() = 0;

    // Changes made through the data set.
    virtual void rowsChanged() = 0;              // values of a row changed
    virtual void insertAppended(int raw) = 0;    // an appended raw row, at the end
    virtual void appendedRowPosted(int raw) = 0; // it has its iid now
    virtual void removeRaw(int raw) = 0;         // deleted, or an append cancelled

    // Sums (DataSet::total and the calls beside it).
    virtual QVariant total(int field, DataSet::Total kind) const = 0;
    virtual void requestTotals(const QStringList &fields) const = 0;
    virtual bool totalsReady() const = 0;
    virtual void readTotals(const QStringList &fields) = 0;

    // withRest: keys still to come in slices may be left to the snapshot's reader
    // (PagedRowsSnapshot::restOfKeys) instead of refusing.
    virtual bool pagedSnapshot(PagedRowsSnapshot *snapshot, bool withRest) const = 0;

    static QString quoted(const QString &name); // an SQL name

protected:
    RowStore(Owner &owner, const RowQuery &query, RowFields &fields)
        : m_owner(owner), m_query(query), m_fields(fields)
    {
    }

    Owner &m_owner;
    const RowQuery &m_query;
    RowFields &m_fields;
};

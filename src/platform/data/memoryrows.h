#pragma once

#include <vector>

#include <QSet>

#include "rowstore.h"

// Every row of the statement in memory, in the fields' values: the usual data set. Sort and
// filter are orders of the raw rows; the SQL filter is the set of iids it lets through; a
// detail shows the rows that match its master's current row.
class MemoryRows : public RowStore {
public:
    MemoryRows(Owner &owner, const RowQuery &query, RowFields &fields)
        : RowStore(owner, query, fields)
    {
    }

    bool isPaged() const override { return false; }
    void clear() override;
    bool load(int expectedRows) override;

    int rowCount() const override { return int(m_visible.size()); }
    int rawRowCount() const override { return m_fields.rawCount; }
    int rawRow(int row) const override { return m_visible[row]; }
    int rowOfRaw(int raw) const override;
    QVariant idAt(int row) const override;
    int findId(const QVariant &id) override;
    RowMark mark(int row) const override;
    int find(const RowMark &mark) override;
    int locate(int field, const QVariant &wanted) const override;

    void sort() override;
    void rebuild() override;
    void sqlFilterChanged() override;

    bool rowsPending() const override { return false; }
    void fetchAll() override {}
    void awaitFirstRow() override {}
    void awaitOrder() override {}
    void awaitCurrentRow() override {}

    void rowsChanged() override {}
    void insertAppended(int raw) override;
    void appendedRowPosted(int) override {}
    void removeRaw(int raw) override;

    // Sums are read by page only.
    QVariant total(int, DataSet::Total) const override { return {}; }
    void requestTotals(const QStringList &) const override {}
    bool totalsReady() const override { return true; }
    void readTotals(const QStringList &) override {}

    bool pagedSnapshot(PagedRowsSnapshot *, bool) const override { return false; }

private:
    void readSqlFilterIds();

    std::vector<int> m_order;    // raw rows in local sort order; empty when not sorted
    std::vector<int> m_visible;  // raw rows shown, in order
    QSet<qint64> m_sqlFilterIds; // the iids the SQL filter lets through
};

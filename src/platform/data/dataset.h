#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "platform/data/sqlvalue.h"

// A select statement with bound parameters whose rows are held in memory, with a current
// row shared by every view. Edits of the current row are written back to the row's table
// by its iid. This is the one way windows see rows.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Browse, Edit, Insert };

    explicit DataSet(const QString &name = {}, QObject *parent = nullptr);
    ~DataSet() override;

    QString name() const { return m_name; }
    void setDatabase(const QSqlDatabase &db);

    // Statement, built the way the handlers build it: clear, add lines, set parameters.
    void clearSql();
    void addLine(const QString &line);
    void setSql(const QString &sql);
    QString sql() const;
    void setParam(const QString &name, const QVariant &storedValue); // value from SqlValue::*
    void clearParams();

    // The table that edits are written back to; guessed from "from <table>" when not set.
    void setUpdateTable(const QString &table);
    QString updateTable() const;

    void open();   // runs the statement; throws DatabaseError; current row is the first
    void close();
    void reopen(); // same statement and parameters, keeping the current row by iid
    bool isOpen() const;
    State state() const;

    // Fields.
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when missing (case-insensitive)
    FieldKind fieldKind(int field) const;      // from the schema catalogue of the table

    // Visible rows: after the filter, in the local sort order.
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;

    // Cursor.
    int currentRow() const; // -1 when empty
    void setCurrentRow(int row);
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool locate(const QString &field, const QVariant &value); // true and current when found

    // Current row by name; an empty set gives 0 or the empty text of the field's kind.
    QVariant field(const QString &name) const;
    QString text(const QString &name) const;
    double number(const QString &name) const;
    qint64 integer(const QString &name) const;
    bool boolean(const QString &name) const;
    QDate date(const QString &name) const;

    // Editing the current row.
    void edit();
    void setField(const QString &name, const QVariant &value); // enters Edit when browsing
    void post();    // writes the changed fields back by iid, or inserts the appended row
    void cancel();
    void append();  // a new row with the column defaults, made current, in Insert state
    void deleteCurrent();

    // Local sort (several fields) and filter predicate over the rows in memory.
    void sortBy(const QList<QPair<QString, Qt::SortOrder>> &fields);
    QList<QPair<QString, Qt::SortOrder>> sortFields() const;
    void setFilter(std::function<bool(const DataSet &, int rawRow)> predicate);
    void clearFilter();
    bool isFiltered() const;
    QVariant rawValue(int rawRow, int field) const; // for filter predicates

    // Detail of a master: visible rows are those whose fields equal the master's current row.
    void setMaster(DataSet *master, const QStringList &fields);
    DataSet *master() const;

    // Views stop following while suspended; resume resets them once.
    void suspendViews();
    void resumeViews();
    bool viewsSuspended() const;

Q_SIGNALS:
    void aboutToReset();
    void reset();                     // rows replaced, sorted or filtered
    void currentRowChanged(int row);
    void rowChanged(int row);         // values of one visible row changed
    void rowInserted(int row);
    void rowRemoved(int row);
    void stateChanged(DataSet::State state);

private:
    struct Private;
    Private *d;
    QString m_name;
};

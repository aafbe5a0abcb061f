#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "connection.h"

// Statements run straight through SQLite, outside the code under test: set-up rows and
// checks. Values bind to "?" placeholders in order, or to ":name" placeholders by name; they
// bind as they are (a null text as NULL), so a test can write what the program never would.
namespace RawSql {

struct Result {
    bool ok = false;
    QString error; // SQLite's message when not ok
    QStringList columns;
    QList<QVariantList> rows; // values as SQLite holds them: qint64, double, QString, null

    // The value of a column (any case) of a row; invalid when either is missing.
    QVariant value(int row, const QString &column) const;
    QVariant first() const { return rows.isEmpty() ? QVariant() : rows.first().value(0); }
};

Result run(const Connection &db, const QString &sql, const QVariantList &values = {});
Result run(const Connection &db, const QString &sql, const QVariantMap &values);
// The first column of every row, as text; ends the test program when the statement fails.
QStringList column(const Connection &db, const QString &sql);

} // namespace RawSql

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Kinds of column the order database knows. Every value written to the database passes
// through SqlValue so that one day is always stored as one text and text is never NULL.
// The schema declares each kind by a column type that also gives SQLite the right affinity:
//   Text "TEXT", Bool "BOOLEAN INTEGER", Currency "CURRENCY REAL", Double "DOUBLE",
//   Integer "INTEGER", Date "DATETIME TEXT", Counter "INTEGER PRIMARY KEY AUTOINCREMENT".
enum class FieldKind {
    Text,     // TEXT COLLATE NOCASE, default ''
    Bool,     // yes/no: INTEGER 0/1
    Currency, // REAL rounded to 4 decimals on write
    Double,   // REAL
    Integer,  // 32-bit long
    Counter,  // iid INTEGER PRIMARY KEY AUTOINCREMENT
    Date,     // TEXT "yyyy-MM-dd HH:mm:ss"
};

// The kind of a column from its declared type in the schema (see above).
FieldKind kindOfDeclaredType(const QString &declaredType, bool primaryKey = false);

namespace SqlValue {

inline constexpr auto DateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QVariant text(const QString &value);       // never NULL: a null string binds as ''
QVariant boolean(bool value);              // 1 or 0
QVariant currency(double value);           // rounded to 4 decimals
QVariant number(double value);             // double
QVariant integer(qint64 value);            // whole number
QVariant date(const QDate &day);           // "yyyy-MM-dd 00:00:00"
QVariant dateTime(const QDateTime &value); // "yyyy-MM-dd HH:mm:ss"

// Converts any value to the stored form of a column of the given kind.
QVariant forKind(FieldKind kind, const QVariant &value);

// Reads back a stored date or date-time text; invalid when the text is not a date.
QDateTime toDateTime(const QVariant &stored);
QDate toDate(const QVariant &stored);

// Escapes %, _ and \ so that data put into a LIKE pattern matches literally; use with
// "like :p escape '\'".
QString escapeLike(const QString &value);

} // namespace SqlValue

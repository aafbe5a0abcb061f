/*
 * Wraps one prepared SQLite statement with named-parameter binding, and offers helpers to list a
 * text's placeholders, bind a QVariant and run a script. The constructor prepares exactly one
 * statement and indexes its placeholders by lower-case key, chaining every placeholder that shares
 * a key; bind and bindAll walk that chain so one value fills all of them, and count how many
 * remain unbound. step() refuses to run until each placeholder has been bound since the last
 * reset, then gives true per row and false at the end, throwing DatabaseError on any error. Column
 * values come back as qint64, double, QByteArray, QString or null by their storage class.
 */
#include "sqlstatement.h"

#include <algorithm>

#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include "databaseerror.h"
#include "sqlvalue.h"

namespace {

bool isNameChar(QChar c)
{
    // Any non-ASCII character counts as part of a name.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c.unicode() >= 0x80;
}

// Index after a quoted run starting at from (the opening quote); a doubled quote stays inside.
qsizetype skipQuoted(const QString &sql, qsizetype from, QChar close)
{
    // For 'it''s' starting at the first quote, the doubled quote is stepped over and the index
    // after the last quote is returned; a "]" is never doubled, and an unclosed run ends at the
    // text's end.
    qsizetype i = from + 1;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql.at(i) == close) {
            if (close != QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

} // namespace

// Quoted strings, quoted identifiers, comments and "::" are skipped, so ':x' in a string or after
// "--" gives no name. Names are returned in order of first appearance, each once without regard to
// case, in the spelling first seen; only ":" placeholders are found.
QStringList sqlPlaceholders(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            i = skipQuoted(sql, i, c);
        } else if (c == QLatin1Char('[')) {
            i = skipQuoted(sql, i, QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            // A line comment runs to the newline, or to the end when there is none.
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // Both colons are consumed, so "a::b" yields no placeholder.
            i += 2;
        } else if (c == QLatin1Char(':') && !next.isNull() && isNameChar(next)) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
            i = end;
        } else {
            ++i;
        }
    }
    return names;
}

QString parameterKey(const QString &name)
{
    // " :Name" gives "name", the form the statement's placeholder keys take.
    QString key = name.trimmed();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    return key.toLower();
}

SqlStatement::SqlStatement(const Connection &db, const QString &sql, Use use)
    : m_db(db.handle()), m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    // A statement kept for many runs tells SQLite so: it then takes its memory from the heap
    // rather than from the connection's small lookaside pool that short-lived ones share.
    const unsigned int flags = use == Use::Reused ? SQLITE_PREPARE_PERSISTENT : 0;
    // The prepare failed: the error is read before finalize, which might otherwise change it.
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), flags, &m_statement, &tail) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int code = sqlite3_extended_errcode(m_db);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw DatabaseError::fromConnection(m_db, code, message, sql);
    }
    // Preparing succeeds with no statement when the text holds only whitespace or comments.
    if (!m_statement)
        throw DatabaseError(QStringLiteral("The statement is empty."), sql);
    // SQLite compiles only the first statement; the rest would be dropped without a word.
    if (tail && *tail) {
        sqlite3_stmt *rest = nullptr;
        // The rest is prepared to see what it holds: trailing whitespace or comments give no
        // statement and pass, while "select 1; select 2", or a rest that does not parse, throws.
        const int rc = sqlite3_prepare_v2(m_db, tail, -1, &rest, nullptr);
        const bool more = rest != nullptr || rc != SQLITE_OK;
        sqlite3_finalize(rest);
        if (more) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            throw DatabaseError(QStringLiteral("Only one statement may be run at a time."), sql);
        }
    }

    // The placeholders are looked up once here, not on every run.
    const int count = sqlite3_bind_parameter_count(m_statement);
    // Four parallel arrays, slot i-1 for placeholder i: its key, the next placeholder with the
    // same key (0 ends the chain), whether it is the first of its key, and whether it is bound.
    m_keys.reserve(count);
    m_nextSameKey.assign(size_t(count), 0);
    m_firstOfKey.assign(size_t(count), false);
    m_bound.assign(size_t(count), false);
    m_unbound = count;
    for (int i = 1; i <= count; ++i) {
        const char *name = sqlite3_bind_parameter_name(m_statement, i);
        // A nameless or "?" placeholder can never be bound by name; its key stays empty and the
        // flag makes every bind refuse.
        if (!name || !*name || *name == '?') {
            m_positional = true;
            m_keys.append(QString());
            continue;
        }
        // name + 1 drops the prefix character, so "@Day" and ":day" share the key "day".
        const QString key = parameterKey(QString::fromUtf8(name + 1));
        m_keys.append(key);
        const auto it = m_firstIndex.constFind(key);
        if (it == m_firstIndex.constEnd()) {
            m_firstIndex.insert(key, i);
            m_firstOfKey[size_t(i - 1)] = true;
        } else {
            // ":ddh" and ":DDH" are two placeholders to SQLite and one value here.
            int last = it.value();
            // The new placeholder is appended at the end of the chain, which keeps it in statement
            // order: :a at 1, :A at 3 and :a at 5 chain 1 → 3 → 5.
            while (m_nextSameKey[size_t(last - 1)] != 0)
                last = m_nextSameKey[size_t(last - 1)];
            m_nextSameKey[size_t(last - 1)] = i;
        }
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

void SqlStatement::fail() const
{
    throw DatabaseError::fromConnection(m_db, sqlite3_extended_errcode(m_db),
                                        QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
}

namespace {

// Text as UTF-8; an empty text is '' and never NULL (and needs no copy).
int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    if (text.isEmpty())
        return sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
    const QByteArray bytes = text.toUtf8();
    return sqlite3_bind_text64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

void bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(statement, index);
        break;
    case QMetaType::Bool:
        rc = sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        // Every narrower integer type is widened to 64 bits.
        rc = sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::ULongLong:
        rc = sqlite3_bind_int64(statement, index, qint64(value.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate:
        // Dates are turned into their stored form by SqlValue and bound through this function
        // again.
        return bindValue(statement, index, SqlValue::date(value.toDate()));
    case QMetaType::QDateTime:
        return bindValue(statement, index, SqlValue::dateTime(value.toDateTime()));
    case QMetaType::QString:
        // A QString is read in place from the variant rather than converted.
        rc = bindText(statement, index, *static_cast<const QString *>(value.constData()));
        break;
    default:
        // Anything else in its text form.
        rc = bindText(statement, index, value.toString());
        break;
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
}

void SqlStatement::reset()
{
    // The old values stay bound until replaced, but step() runs nothing until every
    // placeholder has a new one; clearing them first would only cost time.
    sqlite3_reset(m_statement);
    std::fill(m_bound.begin(), m_bound.end(), false);
    m_unbound = int(m_bound.size());
    m_nextIndex = 0;
}

int SqlStatement::bindByKey(const QString &key, const QVariant &value)
{
    // Values mostly come in the order of their placeholders: try the next one first.
    int first = 0;
    // m_nextIndex is the 0-based slot after the last key's first placeholder, so binding a, b, c
    // in their order needs no hash lookup. The key must match exactly, in lower case, for either
    // path.
    if (m_nextIndex < m_keys.size() && m_firstOfKey[size_t(m_nextIndex)] &&
        m_keys.at(m_nextIndex) == key) {
        first = int(m_nextIndex) + 1;
    } else {
        const auto it = m_firstIndex.constFind(key);
        if (it == m_firstIndex.constEnd())
            return 0;
        first = it.value();
    }
    m_nextIndex = first;
    int bound = 0;
    // Walks the key's chain so every spelling of the placeholder gets the value.
    for (int i = first; i != 0; i = m_nextSameKey[size_t(i - 1)]) {
        try {
            bindValue(m_statement, i, value);
        } catch (const DatabaseError &e) {
            throw DatabaseError(e.message(), m_sql);
        }
        // A placeholder bound twice since the reset is counted as bound only once.
        if (!m_bound[size_t(i - 1)]) {
            m_bound[size_t(i - 1)] = true;
            --m_unbound;
        }
        ++bound;
    }
    // The number of placeholders filled; 0 when the key is not in the statement.
    return bound;
}

void SqlStatement::requireAllBound() const
{
    // Any positional placeholder makes binding by name impossible, so this always throws then.
    if (m_positional)
        throw DatabaseError(QStringLiteral("Parameters must be named (\":name\")."), m_sql);
    for (size_t i = 0; i < m_bound.size(); ++i) {
        // The first unbound placeholder is named as SQLite spells it, prefix included.
        if (!m_bound[i])
            throw DatabaseError(
                QStringLiteral("The parameter \"%1\" has no value.")
                    .arg(QString::fromUtf8(sqlite3_bind_parameter_name(m_statement, int(i + 1)))),
                m_sql);
    }
}

void SqlStatement::bind(const QString &name, const QVariant &storedValue)
{
    if (m_positional)
        requireAllBound();
    // The name is tried as given, then in its key form, so ":Day" finds the placeholder "day".
    if (bindByKey(name, storedValue) > 0)
        return;
    const QString key = parameterKey(name);
    if (key == name || bindByKey(key, storedValue) == 0)
        throw DatabaseError(QStringLiteral("The statement has no parameter \":%1\".").arg(key),
                            m_sql);
}

void SqlStatement::bindAll(const QVariantMap &values)
{
    // bindAll starts from a reset, so the map must supply every placeholder.
    reset();
    if (m_positional)
        requireAllBound();
    QString extra;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Only the first unknown key, in the map's order, is kept for the message.
        if (bindByKey(it.key(), it.value()) == 0 && extra.isNull())
            extra = it.key();
    }
    // A missing value is reported before an extra one.
    requireAllBound();
    if (!extra.isNull())
        throw DatabaseError(QStringLiteral("The statement has no parameter \":%1\".").arg(extra),
                            m_sql);
}

bool SqlStatement::step()
{
    // The counter lets a fully bound statement skip the scan.
    if (m_unbound > 0)
        requireAllBound();
    Connection::refuseWriteToDamagedFile(m_db, m_statement, m_sql);
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset, which leaves the statement able to be bound and run
    // again.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_statement);
    throw DatabaseError::fromConnection(m_db, rc, message, m_sql);
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqlStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QVariant SqlStatement::columnValue(int column) const
{
    // The type is decided per row, so one column may give different types on different rows.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, column)));
    }
    default: {
        // SQLITE_TEXT: read as UTF-8 with its byte length, so embedded NULs are kept.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)));
    }
    }
}

bool SqlStatement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_statement) != 0;
}

void execSql(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    // sqlite3_exec runs every statement of the text in turn and stops at the first error; those
    // already run keep their effect.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message =
            error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(db));
        // The message is copied before the error text is freed.
        sqlite3_free(error);
        throw DatabaseError::fromConnection(db, sqlite3_extended_errcode(db), message, sql);
    }
}

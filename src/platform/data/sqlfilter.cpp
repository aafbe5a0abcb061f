/*
 * Builds SQL where-fragments for user filters and puts them on a DataSet. Filter's helpers note
 * each field they read (field) and bind each value under a generated placeholder (bind), so the
 * fragment, its values and its field list grow together as a condition is built. celltext and
 * celldate let SQL compare what a cell shows rather than what is stored. apply() gives a paged set
 * the fragment as its SQL filter; a set in memory gets a RowEvaluator, which prepares the fragment
 * once in a database of its own and binds each row's values afresh for every test.
 */
#include "sqlfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <sqlite3.h>

#include "databaseerror.h"
#include "dataset.h"
#include "displaytext.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "storeddate.h"

namespace SqlFilter {

namespace {

QString quotedIdentifier(const QString &name)
{
    // Inner quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// A stored value read the way DataSet reads a field of the kind into memory, then shown as the
// cells show it. The two must agree, or a filter would compare other texts than the user sees.
void cellTextFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_value *value = argv[0];
    const int type = sqlite3_value_type(value);
    // argv[1] carries the FieldKind as an integer; any code outside the Text..Date range is
    // treated as Text.
    const int kindCode = sqlite3_value_int(argv[1]);
    const auto kind = kindCode >= int(FieldKind::Text) && kindCode <= int(FieldKind::Date)
                          ? FieldKind(kindCode)
                          : FieldKind::Text;
    QVariant cell;
    if (type != SQLITE_NULL) {
        switch (kind) {
        case FieldKind::Text:
            // A Text field returns the stored value as SQLite renders it as text, with no display
            // step; SQLITE_TRANSIENT makes SQLite copy it.
            sqlite3_result_text(context, reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                sqlite3_value_bytes(value), SQLITE_TRANSIENT);
            return;
        case FieldKind::Currency:
        case FieldKind::Double:
            cell = sqlite3_value_double(value);
            break;
        case FieldKind::Bool:
        case FieldKind::Integer:
        case FieldKind::Counter: {
            // A real in a whole-number kind is rounded half away from zero, so 2.5 reads as 3; for
            // Bool any non-zero value is true.
            const qint64 whole = type == SQLITE_FLOAT ? std::llround(sqlite3_value_double(value))
                                                      : sqlite3_value_int64(value);
            cell = kind == FieldKind::Bool ? QVariant(whole != 0) : QVariant(whole);
            break;
        }
        case FieldKind::Date: {
            qint64 packed = 0;
            // Only text that StoredDate can parse becomes a date; anything else leaves the cell
            // null.
            if (type == SQLITE_TEXT &&
                StoredDate::parse(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                  sqlite3_value_bytes(value), &packed))
                cell = StoredDate::unpack(packed);
            break;
        }
        }
    }
    // A NULL value or an unparsed date reaches DisplayText::of as a null cell. The result is
    // passed as UTF-16 with its length in bytes, two per code unit.
    const QString text = DisplayText::of(cell, kind);
    sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void cellDateFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    qint64 packed = 0;
    // Unlike celltext, this gives the packed number itself, so dates compare numerically; anything
    // that is not parsable text gives NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
        StoredDate::parse(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                          sqlite3_value_bytes(argv[0]), &packed))
        sqlite3_result_int64(context, packed);
    else
        sqlite3_result_null(context);
}

// Runs a filter's fragment over rows in memory: one row at a time, its values bound as the
// columns of a one-row select under the fields' names, on a database of its own in memory.
class RowEvaluator {
public:
    // The copied field list fixes the row parameters: the i-th field read is bound as :row<i>.
    RowEvaluator(const DataSet &set, const Filter &filter) : m_fields(filter.fields)
    {
        int rc =
            sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK)
            rc = registerFunctions(m_db);
        if (rc != SQLITE_OK)
            throw DatabaseError::fromResultCode(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        // With fields named a and b the statement reads: select coalesce((fragment), 0) from
        // (select :row0 as "a",:row1 as "b"); the coalesce makes a NULL outcome count as false.
        QStringList columns;
        for (int i = 0; i < m_fields.size(); ++i)
            columns << QStringLiteral(":row%1 as ").arg(i) +
                           quotedIdentifier(set.fieldName(m_fields.at(i)));
        if (columns.isEmpty())
            columns << QStringLiteral("null");
        m_sql = QLatin1String("select coalesce((") + filter.fragment +
                QLatin1String("), 0) from (select ") + columns.join(QLatin1Char(',')) +
                QLatin1Char(')');
        const QByteArray sql = m_sql.toUtf8();
        rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
        // The filter's own values are bound once here; sqlite3_reset keeps bindings, so they stay
        // for every row.
        for (auto it = filter.values.constBegin(); it != filter.values.constEnd(); ++it)
            bindValue(m_statement, parameter(QLatin1Char(':') + it.key()), it.value());
        for (int i = 0; i < m_fields.size(); ++i)
            m_rowParameters.push_back(parameter(QStringLiteral(":row%1").arg(i)));
    }
    ~RowEvaluator()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close_v2(m_db);
    }
    RowEvaluator(const RowEvaluator &) = delete;
    RowEvaluator &operator=(const RowEvaluator &) = delete;

    bool holds(const DataSet &set, int rawRow)
    {
        // Each field's value is bound as the row holds it, then one step gives the outcome in
        // column 0 and a reset readies the statement for the next row.
        for (size_t i = 0; i < m_rowParameters.size(); ++i)
            bindValue(m_statement, m_rowParameters[i], set.rawValue(rawRow, m_fields.at(int(i))));
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_ROW) {
            // Reset before throwing so the statement can still run for the next row; any result
            // other than a row, SQLITE_DONE included, throws.
            sqlite3_reset(m_statement);
            fail(rc);
        }
        const bool result = sqlite3_column_int(m_statement, 0) != 0;
        sqlite3_reset(m_statement);
        return result;
    }

private:
    int parameter(const QString &name) const
    {
        const int index = sqlite3_bind_parameter_index(m_statement, name.toUtf8().constData());
        // SQLite answers 0 for a name the statement does not contain, such as a value whose
        // placeholder the fragment never uses.
        if (index == 0)
            throw DatabaseError(QStringLiteral("The filter has no parameter %1.").arg(name), m_sql);
        return index;
    }
    [[noreturn]] void fail(int rc) const
    {
        throw DatabaseError::fromResultCode(rc, QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    QList<int> m_fields;
    std::vector<int> m_rowParameters;
};

} // namespace

QString Filter::field(const DataSet &set, int field)
{
    // Each field is noted once, in the order of its first use.
    if (!fields.contains(field))
        fields.append(field);
    return quotedIdentifier(set.fieldName(field));
}

QString Filter::bind(const QVariant &storedValue)
{
    // Keys are numbered by how many values are already held: the first bind gives :filter0, the
    // next :filter1.
    const QString key = QStringLiteral("filter%1").arg(values.size());
    values.insert(key, storedValue);
    return QLatin1Char(':') + key;
}

QString Filter::shownText(const DataSet &set, int f)
{
    const FieldKind kind = set.fieldKind(f);
    // A text field reads as SQLite gives its text: no call per row, and LIKE stays SQLite's.
    if (kind == FieldKind::Text)
        return QLatin1String("coalesce(cast(") + field(set, f) + QLatin1String(" as text),'')");
    // A non-text field goes through celltext with its kind as a number, so the comparison sees the
    // cell's shown text.
    return QLatin1String("celltext(") + field(set, f) + QLatin1Char(',') +
           QString::number(int(kind)) + QLatin1Char(')');
}

QString Filter::compareText(const DataSet &set, int f, const QString &op, const QString &value)
{
    // Both "like" and "not like" end in "like".
    const bool like = op.endsWith(QLatin1String("like"));
    const QString condition =
        QLatin1Char(' ') + op + QLatin1Char(' ') + bind(SqlValue::text(value)) +
        (like ? QLatin1String(" escape '\\'") : QLatin1String(" collate nocase"));
    // A computed or non-text field is compared on its shown text, which is never NULL. Otherwise
    // the raw column is compared so SQLite may use an index, and a NULL, which shows as empty,
    // must be handled below.
    if (set.fieldKind(f) != FieldKind::Text || !set.isFieldWritable(f))
        return shownText(set, f) + condition;
    // The column holds text or NULL, which shows as the empty text: whether that holds is
    // known here.
    bool emptyHolds = false;
    if (like) {
        // A pattern made only of "%" (or empty) matches the empty text, so empty holds for "like"
        // with such a pattern and for "not like" with any other: "not like 'a%'" also takes NULL
        // rows.
        const bool matchesEmpty = std::all_of(value.cbegin(), value.cend(),
                                              [](QChar c) { return c == QLatin1Char('%'); });
        emptyHolds = matchesEmpty == (op == QLatin1String("like"));
    } else if (op == QLatin1String("=") || op == QLatin1String(">=")) {
        // The empty text equals a value, or is at least it, only when the value is empty.
        emptyHolds = value.isEmpty();
    } else if (op == QLatin1String("<>") || op == QLatin1String("<")) {
        // The empty text differs from a value, or sorts before it, exactly when the value is not
        // empty.
        emptyHolds = !value.isEmpty();
    } else {
        // Only ">" and "<=" remain: the empty text is never greater than a value and always at
        // most one.
        emptyHolds = op == QLatin1String("<=");
    }
    const QString name = field(set, f);
    if (!emptyHolds)
        return name + condition;
    // Parentheses keep the "or" together when the caller joins conditions with "and".
    return QLatin1Char('(') + name + condition + QLatin1String(" or ") + name +
           QLatin1String(" is null)");
}

QString Filter::number(const DataSet &set, int f)
{
    const QString name = field(set, f);
    switch (set.fieldKind(f)) {
    case FieldKind::Integer:
    case FieldKind::Counter:
    case FieldKind::Bool:
        // Whole kinds round a fraction as the data set does when it reads one.
        return QLatin1String("(case when typeof(") + name + QLatin1String(")='real' then round(") +
               name + QLatin1String(") else cast(") + name + QLatin1String(" as integer) end)");
    default:
        // Currency, Double and any other kind are read as real.
        return QLatin1String("cast(") + name + QLatin1String(" as real)");
    }
}

QString Filter::packedDate(const DataSet &set, int f)
{
    return QLatin1String("celldate(") + field(set, f) + QLatin1Char(')');
}

QString likePattern(const QString &text)
{
    // Only the text between "%" signs is escaped, so "50%_off" keeps its "%" as a wildcard while
    // "_" matches itself.
    QStringList pieces = text.split(QLatin1Char('%'));
    for (QString &piece : pieces)
        piece = SqlValue::escapeLike(piece);
    return pieces.join(QLatin1Char('%'));
}

int registerFunctions(sqlite3 *db)
{
    // Both functions depend only on their arguments, which SQLITE_DETERMINISTIC declares.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "celltext", 2, flags, nullptr, &cellTextFunction,
                                        nullptr, nullptr, nullptr);
    // celldate is registered only if celltext was; the first failing code is returned.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "celldate", 1, flags, nullptr, &cellDateFunction,
                                        nullptr, nullptr, nullptr);
    return rc;
}

void apply(DataSet &set, const Filter &filter)
{
    // An empty fragment removes whatever filter is on the set.
    if (filter.isEmpty()) {
        if (set.isFiltered())
            set.clearFilter();
        return;
    }
    if (!set.isPaged()) {
        // Rows in memory are tested as they are held, edits and new rows included.
        // Replaced in place: views never see the rows unfiltered in between.
        auto evaluator = std::make_shared<RowEvaluator>(set, filter);
        set.setFilter([evaluator](const DataSet &data, int rawRow) {
            return evaluator->holds(data, rawRow);
        });
        // A SQL filter set earlier is dropped so that only the predicate applies.
        if (set.hasSqlFilter())
            set.setSqlFilter({}, {});
        return;
    }
    try {
        set.setSqlFilter(filter.fragment, filter.values);
    } catch (...) {
        // No half-set filter stays behind the failure that the caller reports.
        try {
            // clearFilter may throw too; its error is printed so that the original exception is
            // the one rethrown.
            set.clearFilter();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "The filter could not be dropped: %s\n", error.what());
        }
        throw;
    }
}

} // namespace SqlFilter

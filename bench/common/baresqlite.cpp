/*
 * Wraps the few SQLite C calls the floors use and stops the process through fail on any error, so
 * a floor never reports a time for less work than asked. Statements are prepared once and reused
 * through bind, step and reset, and readAll drains a statement into one byte buffer per column.
 */
#include "baresqlite.h"

#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

namespace BareSqlite {

namespace {

// db may be null, and then only the failing text is printed.
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    std::fprintf(stderr, "floor failed: %s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

} // namespace

sqlite3 *open(const std::string &path)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE the database must already exist, so a missing file fails here.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db, path);
    // Waits up to 5000 ms for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void close(sqlite3 *db)
{
    sqlite3_close_v2(db);
}

void exec(sqlite3 *db, const std::string &sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql);
}

Statement::Statement(sqlite3 *db, const std::string &sql) : m_db(db)
{
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be stepped many times.
    if (sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr) != SQLITE_OK)
        fail(db, sql);
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::bind(int index, long long value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail(m_db, sqlite3_sql(m_statement));
}

void Statement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK)
        fail(m_db, sqlite3_sql(m_statement));
}

void Statement::bind(int index, const std::string &text)
{
    if (sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(m_db, sqlite3_sql(m_statement));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(m_db, sqlite3_sql(m_statement));
    return false;
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
}

size_t readAll(Statement &query, Cells &cells)
{
    sqlite3_stmt *statement = query.handle();
    const int columns = sqlite3_column_count(statement);
    cells.bytes.resize(size_t(columns));
    cells.ends.resize(size_t(columns));
    size_t rows = 0;
    while (query.step()) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            std::string &bytes = cells.bytes[size_t(c)];
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 value = sqlite3_column_int64(statement, c);
                // Numbers are stored as their raw 8 bytes, so a column of two integer cells holds
                // 16 bytes with ends 8 and 16.
                bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
                break;
            }
            case SQLITE_FLOAT: {
                const double value = sqlite3_column_double(statement, c);
                bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
                break;
            }
            // A NULL adds no bytes, so its end repeats the previous end, just as an empty text's
            // would.
            case SQLITE_NULL:
                break;
            default:
                bytes.append(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                             size_t(sqlite3_column_bytes(statement, c)));
            }
            cells.ends[size_t(c)].push_back(bytes.size());
        }
    }
    // Reset lets the caller run the statement again; cells keeps whatever earlier calls appended,
    // since resize neither clears buffers nor ends.
    query.reset();
    return rows;
}

} // namespace BareSqlite

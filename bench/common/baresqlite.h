#pragma once

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The floors' side: SQLite's own API, with nothing of the program between. Each function ends
// the benchmark with a message when SQLite fails, as a floor that silently did less would
// bound nothing.
namespace BareSqlite {

sqlite3 *open(const std::string &path);
void close(sqlite3 *db);
void exec(sqlite3 *db, const std::string &sql);

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3 *db, const std::string &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, long long value);
    void bind(int index, double value);
    void bind(int index, const std::string &text);
    bool step(); // true while there is a row
    void reset();
    sqlite3_stmt *handle() const { return m_statement; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// Every cell of a query kept in memory, column by column as the data set keeps them: in the
// type SQLite holds it (numbers in binary, texts as UTF-8), one after another in a buffer of
// the column, and where each cell ends.
struct Cells {
    std::vector<std::string> bytes;
    std::vector<std::vector<size_t>> ends;
};

// Runs a query and keeps every cell; returns the number of rows.
size_t readAll(Statement &query, Cells &cells);

} // namespace BareSqlite

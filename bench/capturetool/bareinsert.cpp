// The floor of the capture program: a process that does only what must be done to store the
// rows of a page: start, open the database, insert the rows in one transaction with one
// prepared statement, end. The rows come from a file of tab-separated fields (tab, newline and
// backslash escaped with a backslash), one row a line, in the order of the columns given.
//
// Usage: bench_bareinsert <database> <rows file> <columns, comma-separated>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> result(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            result.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            result.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            result.back() += c;
        }
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database> <rows file> <columns>\n", argv[0]);
        return 2;
    }
    FILE *file = std::fopen(argv[2], "rb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    std::string text;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);

    const std::string columns = argv[3];
    std::string placeholders = "?";
    for (char c : columns) {
        if (c == ',')
            placeholders += ",?";
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db, argv[1]);
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, "begin");
    const std::string sql = "insert into tb_ddb (" + columns + ") values (" + placeholders + ")";
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK)
        fail(db, sql.c_str());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> row = fields(text.substr(start, end - start));
        start = end + 1;
        for (size_t i = 0; i < row.size(); ++i)
            sqlite3_bind_text(insert, int(i + 1), row[i].data(), int(row[i].size()),
                              SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail(db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, "commit");
    sqlite3_close(db);
    return 0;
}

// The floor of the start-up: a process that does only what showing the order list needs:
// start Qt Widgets, read the keys of the start-up list and the rows of its first page bare,
// show them in a plain table view as long as the list, and report when it has painted,
// counted from the process start as the program counts, with the memory it holds.
//
// Usage: bench_listfloor <database>   (prints "list shown after N ms" and ends)

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include "processfigures.h"

namespace {

// One cell as SQLite holds it: numbers as numbers, texts in one shared buffer.
struct Cell {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    size_t start = 0;
    size_t end = 0;
};

class Rows : public QAbstractTableModel {
public:
    std::vector<std::string> names;
    std::vector<Cell> cells;
    std::string texts;

    std::vector<long long> keys;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(keys.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || names.empty() ||
            size_t(index.row()) >= cells.size() / names.size())
            return {};
        const Cell &cell = cells[size_t(index.row()) * names.size() + size_t(index.column())];
        switch (cell.type) {
        case SQLITE_INTEGER:
            return QString::number(cell.integer);
        case SQLITE_FLOAT:
            return QString::number(cell.real);
        case SQLITE_NULL:
            return QString();
        default:
            return QString::fromUtf8(texts.data() + cell.start, qsizetype(cell.end - cell.start));
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromStdString(names[size_t(section)]);
    }
};

class PaintWatch : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("list shown after %.0f ms, resident %ld kB, peak %ld kB\n",
                                ProcessFigures::msecsSinceStart(),
                                ProcessFigures::residentKilobytes(),
                                ProcessFigures::peakKilobytes());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <database>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    Rows rows;
    sqlite3 *db = nullptr;
    sqlite3_stmt *keys = nullptr;
    // The keys of the start-up list, then the rows of its first page.
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "select iid from tb_ddb order by tbyhm, iid", -1, &keys, nullptr) !=
            SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    while (sqlite3_step(keys) == SQLITE_ROW)
        rows.keys.push_back(sqlite3_column_int64(keys, 0));
    sqlite3_finalize(keys);
    constexpr size_t page = 200;
    std::string sql = "select * from tb_ddb where iid in (";
    for (size_t i = 0; i < page; ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    for (size_t i = 0; i < page && !rows.keys.empty(); ++i)
        sqlite3_bind_int64(query, int(i + 1), rows.keys[std::min(i, rows.keys.size() - 1)]);
    const int columns = sqlite3_column_count(query);
    for (int c = 0; c < columns; ++c)
        rows.names.emplace_back(sqlite3_column_name(query, c));
    while (sqlite3_step(query) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            Cell cell;
            cell.type = sqlite3_column_type(query, c);
            if (cell.type == SQLITE_INTEGER) {
                cell.integer = sqlite3_column_int64(query, c);
            } else if (cell.type == SQLITE_FLOAT) {
                cell.real = sqlite3_column_double(query, c);
            } else if (cell.type != SQLITE_NULL) {
                cell.start = rows.texts.size();
                rows.texts.append(reinterpret_cast<const char *>(sqlite3_column_text(query, c)),
                                  size_t(sqlite3_column_bytes(query, c)));
                cell.end = rows.texts.size();
            }
            rows.cells.push_back(cell);
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);

    QTableView view;
    // Rows of one height, as a list grid has: no row is measured.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.setModel(&rows);
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    view.showMaximized();
    return QApplication::exec();
}

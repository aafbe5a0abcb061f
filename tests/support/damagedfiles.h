#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Database files damaged as a careless copy or a failing disk leaves them, made straight through
// SQLite outside the code under test. Each function but overwritePageElsewhere works on a file
// that no connection of any process has open.
namespace DamagedFiles {

// What a file holds, as a fingerprint to compare before and after; a missing file holds
// nothing, as an empty one does (SQLite reads an empty -wal as none). Opens the file: only
// for files that no process holds.
inline QByteArray fingerprint(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Runs statements on the file through a connection of SQLite's own; an error ends the test
// program, since nothing of the test holds then.
inline void run(sqlite3 *db, const QStringList &statements)
{
    for (const QString &statement : statements) {
        char *error = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", error ? error : "?", qPrintable(statement));
    }
}

inline sqlite3 *openFile(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("%s cannot be opened", qPrintable(path));
    return db;
}

// Runs the statements and closes as any program does: nothing is left in a -wal.
inline void write(const QString &path, const QStringList &statements)
{
    sqlite3 *db = openFile(path);
    run(db, statements);
    sqlite3_close(db);
}

// Runs the statements and closes without a checkpoint: their pages stay in the -wal beside
// the file, as when the program that wrote them was killed.
inline void writeIntoWal(const QString &path, const QStringList &statements)
{
    sqlite3 *db = openFile(path);
    run(db, {QStringLiteral("pragma journal_mode = wal"),
             QStringLiteral("pragma wal_autocheckpoint = 0")});
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    run(db, statements);
    sqlite3_close(db);
}

// Statements that insert the orders A<first> … A<last - 1>, each with a 200-character remark
// so that a few hundred fill several pages.
inline QStringList orderRows(int first, int last)
{
    QStringList rows;
    for (int i = first; i < last; ++i)
        rows << QStringLiteral("insert into tb_ddb (ddh, tbyhm, sfrdz, bz, sjcjrq) values "
                               "('A%1', 'b%1', '地址', '%2', '2027-03-01 00:00:00')")
                    .arg(i)
                    .arg(QString(200, QLatin1Char('x')));
    return rows;
}

// Lays beside the file the -wal of another database that was once a copy of it, as a careless
// restore leaves it: the copy is taken now; then the file takes fileRows and closes as any
// program does, the copy takes copyRows and keeps them in its -wal, and that -wal is put
// beside the file. The file must be in WAL mode and closed.
inline void layStrayWal(const QString &path, const QString &copy, const QStringList &fileRows,
                        const QStringList &copyRows)
{
    if (!QFile::copy(path, copy))
        qFatal("%s cannot be copied", qPrintable(path));
    write(path, fileRows);
    writeIntoWal(copy, copyRows);
    if (!QFile::copy(copy + QStringLiteral("-wal"), path + QStringLiteral("-wal")))
        qFatal("the -wal of %s cannot be copied", qPrintable(copy));
}

// Runs the statements while SQLite does not know the index: the rows they add are missing from
// it, which no quick check of the pages notices, and a delete of such a row is refused as
// damage (SQLITE_CORRUPT_INDEX).
inline void writeBehindIndex(const QString &path, const QString &index,
                             const QStringList &statements)
{
    sqlite3 *db = openFile(path);
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, "select tbl_name, rootpage, sql from sqlite_schema where name = ?1", -1,
                       &read, nullptr);
    const QByteArray name = index.toUtf8();
    sqlite3_bind_text(read, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(read) != SQLITE_ROW)
        qFatal("no index %s", name.constData());
    const QString table =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)));
    const int root = sqlite3_column_int(read, 1);
    const QString sql =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 2)));
    sqlite3_finalize(read);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    run(db, {QStringLiteral("pragma writable_schema = 1"),
             QStringLiteral("delete from sqlite_schema where name = '%1'").arg(index)});
    sqlite3_close(db);

    db = openFile(path);
    run(db, statements);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    run(db, {QStringLiteral("pragma writable_schema = 1"),
             QStringLiteral("insert into sqlite_schema (type, name, tbl_name, rootpage, sql) "
                            "values ('index', '%1', '%2', %3, '%4')")
                 .arg(index, table)
                 .arg(root)
                 .arg(QString(sql).replace(QLatin1Char('\''), QStringLiteral("''")))});
    sqlite3_close(db);
}

// The page of a table's rows that lies in the middle of them, counted from 1.
inline int middleLeafPage(const QString &path, const QString &table)
{
    sqlite3 *db = openFile(path);
    sqlite3_stmt *pages = nullptr;
    sqlite3_prepare_v2(db,
                       "select pageno from dbstat where name = ?1 and pagetype = 'leaf' "
                       "order by pageno",
                       -1, &pages, nullptr);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(pages, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QList<int> found;
    while (sqlite3_step(pages) == SQLITE_ROW)
        found.append(sqlite3_column_int(pages, 0));
    sqlite3_finalize(pages);
    sqlite3_close(db);
    if (found.size() < 3)
        qFatal("the table %s has too few pages", name.constData());
    return found.at(found.size() / 2);
}

// Overwrites a page of the file as a failing disk would.
inline void overwritePage(const QString &path, int page, int pageSize = 4096)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(page - 1) * pageSize) ||
        file.write(QByteArray(pageSize, '\x5a')) != pageSize)
        qFatal("the page %d of %s cannot be overwritten", page, qPrintable(path));
}

// The same for a file this process has open, from a process of its own: an open and close of
// the file here would let go of SQLite's locks on it. The page reads as zeros. A page SQLite
// holds newer in a -wal is read from there: checkpoint the file first.
inline void overwritePageElsewhere(const QString &path, int page, int pageSize = 4096)
{
    QProcess dd;
    dd.start(QStringLiteral("dd"),
             {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + path,
              QStringLiteral("bs=%1").arg(pageSize), QStringLiteral("seek=%1").arg(page - 1),
              QStringLiteral("count=1"), QStringLiteral("conv=notrunc,fsync")});
    if (!dd.waitForFinished(60000) || dd.exitStatus() != QProcess::NormalExit || dd.exitCode() != 0)
        qFatal("the page %d of %s cannot be overwritten: %s", page, qPrintable(path),
               dd.readAllStandardError().constData());
}

} // namespace DamagedFiles

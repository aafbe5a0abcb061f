#include "orderdatabase.h"

#include <sys/stat.h>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>

#include "clock.h"
#include "connection.h"
#include "databaseerror.h"
#include "databasefile.h"
#include "query.h"
#include "schema.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

// Splits a script into its statements at the semicolons outside quoted text, leaving out
// "--" comments.
QStringList statementsOf(const QString &script)
{
    QStringList statements;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quoted && c == QLatin1Char('-') && i + 1 < script.size() &&
            script.at(i + 1) == QLatin1Char('-')) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

QString resourceText(const QString &name)
{
    // A script built into the program (Qt resource), never the database file.
    QFile file(QStringLiteral(":/orderdb/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(
            QStringLiteral("The order database script %1 is missing from the program").arg(name));
    return QString::fromUtf8(file.readAll());
}

// Runs every statement of a script; :today stands for the day the database is made.
void runScript(const Connection &db, const QString &name, const QDate &today)
{
    for (const QString &statement : statementsOf(resourceText(name))) {
        Query query(db);
        query.setSql(statement);
        if (query.placeholders().contains(QLatin1String("today")))
            query.bindDate(QStringLiteral("today"), today);
        query.exec();
    }
}

// Creates a table with exactly the columns of another, from that table's own definition, so
// that whole rows copy across and the two can never drift apart.
void createTwinTable(const Connection &db, const QString &original, const QString &twin)
{
    Query definition(db);
    definition.setSql(
        QStringLiteral("select sql from sqlite_master where type = 'table' and name = :name"));
    definition.bindText(QStringLiteral("name"), original);
    definition.exec();
    const QString head = QStringLiteral("CREATE TABLE ") + original;
    const QString sql = definition.next() ? definition.value(0).toString() : QString();
    if (!sql.startsWith(head, Qt::CaseInsensitive) || sql.size() == head.size() ||
        (sql.at(head.size()) != QLatin1Char(' ') && sql.at(head.size()) != QLatin1Char('(')))
        throw DatabaseError(
            QStringLiteral("The order database script has no table %1").arg(original));
    Query create(db);
    create.setSql(QStringLiteral("CREATE TABLE ") + twin + sql.mid(head.size()));
    create.exec();
}

struct SchemaIndex {
    QString name;
    QString sql; // "CREATE INDEX IF NOT EXISTS ..."
    bool unique = false;
    QString table;
    QString columns; // as listed between the parentheses
};

// The indexes of the schema script, read once.
const QList<SchemaIndex> &schemaIndexes()
{
    static const QList<SchemaIndex> indexes = [] {
        static const QRegularExpression create(
            QStringLiteral(
                "^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\(([^)]*)\\)"),
            QRegularExpression::CaseInsensitiveOption);
        QList<SchemaIndex> found;
        for (const QString &statement : statementsOf(resourceText(QStringLiteral("schema.sql")))) {
            const QRegularExpressionMatch match = create.match(statement);
            if (!match.hasMatch())
                continue;
            QString sql = statement;
            sql.insert(match.capturedStart(2), QLatin1String("IF NOT EXISTS "));
            found.append({match.captured(2), sql, !match.captured(1).isEmpty(), match.captured(3),
                          match.captured(4)});
        }
        return found;
    }();
    return indexes;
}

// Sets the connection's busy timeout for the life of the object and puts the usual one back.
class BusyTimeout {
public:
    BusyTimeout(sqlite3 *handle, int ms) : m_handle(handle) { sqlite3_busy_timeout(handle, ms); }
    ~BusyTimeout() { sqlite3_busy_timeout(m_handle, Connection::busyTimeoutMs()); }
    BusyTimeout(const BusyTimeout &) = delete;
    BusyTimeout &operator=(const BusyTimeout &) = delete;

private:
    sqlite3 *m_handle;
};

// True when the table holds two rows that a unique index on these columns would refuse.
bool holdsDuplicates(const Connection &db, const SchemaIndex &index)
{
    // Names from the program's own schema script, never from outside.
    Query duplicates(db);
    duplicates.setSql(QStringLiteral("select 1 from %1 group by %2 having count(*) > 1 limit 1")
                          .arg(index.table, index.columns));
    duplicates.exec();
    return duplicates.next();
}

// Indexes that older files hold and the schema has replaced by wider ones that serve the same
// lookups; every write of an order pays for an index kept.
struct RetiredIndex {
    const char *name;
    const char *replacement;
};
constexpr RetiredIndex retiredIndexes[] = {
    {"ix_ddb_kdmc", "ix_ddb_kdmc_order"},
    {"ix_ddb_sfsf", "ix_ddb_sfsf_order"},
};

// An index that the schema gained after the file was made is added once. It never waits:
// while the other program writes, the index is left for a later start, and one that cannot be
// made only costs speed. A unique index is left out, without a write, while the file holds
// rows it would refuse: those rows stay as the user made them, and the program's writes test
// for the value in the statement that adds it, so no more come; once the user has removed
// them, a later start adds the index. A retired index is dropped the same way, once its
// replacement is there.
QSet<QString> indexNames(const Connection &db)
{
    QSet<QString> names;
    Query present(db);
    present.setSql(QStringLiteral("select name from sqlite_master where type = 'index'"));
    present.exec();
    while (present.next())
        names.insert(present.value(0).toString().toLower());
    return names;
}

bool isRetiredIndexLeft(const QSet<QString> &names, const RetiredIndex &retired)
{
    return names.contains(QString::fromLatin1(retired.name)) &&
           names.contains(QString::fromLatin1(retired.replacement));
}

void upgradeIndexes(const Connection &db)
{
    QSet<QString> names;
    try {
        names = indexNames(db);
    } catch (const DatabaseError &error) {
        qWarning("The indexes of the order database could not be read: %s", error.what());
        return;
    }
    for (const SchemaIndex &index : schemaIndexes()) {
        if (names.contains(index.name.toLower()))
            continue;
        try {
            if (index.unique && holdsDuplicates(db, index)) {
                qInfo("The order database lists a value of %s twice; the unique index %s is "
                      "left out",
                      qPrintable(index.table), qPrintable(index.name));
                continue;
            }
            const BusyTimeout noWaiting(db.handle(), 0);
            Query create(db);
            create.setSql(index.sql);
            create.exec();
            names.insert(index.name.toLower());
        } catch (const DatabaseError &error) {
            qWarning("An index of the order database could not be made now: %s", error.what());
        }
    }
    for (const RetiredIndex &retired : retiredIndexes) {
        const QString name = QString::fromLatin1(retired.name);
        if (!isRetiredIndexLeft(names, retired))
            continue;
        try {
            const BusyTimeout noWaiting(db.handle(), 0);
            Query drop(db);
            // A name of this list, never from outside.
            drop.setSql(QStringLiteral("drop index if exists ") + name);
            drop.exec();
        } catch (const DatabaseError &error) {
            qWarning("A retired index of the order database could not be dropped now: %s",
                     error.what());
        }
    }
}

void fillNewDatabase(const QString &file)
{
    Connection db;
    try {
        db = Connection::openOrCreate(file);
    } catch (const DatabaseError &error) {
        throw DatabaseError(
            QStringLiteral("Cannot make the order database %1: %2").arg(file, error.message()));
    }
    try {
        Transaction transaction(db);
        runScript(db, QStringLiteral("schema.sql"), Clock::today());
        const QString orders = QString::fromLatin1(Tables::ddb);
        createTwinTable(db, orders, QString::fromLatin1(Tables::ddexcelb));
        createTwinTable(db, orders, QString::fromLatin1(Tables::ddbq));
        runScript(db, QStringLiteral("seed.sql"), Clock::today());
        transaction.commit();
    } catch (...) {
        db.close();
        throw;
    }
    db.close();
}

} // namespace

QString orderDatabasePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("dat/kvtrd.mdb"));
}

void createOrderDatabase(const QString &path)
{
    const QFileInfo target(path);
    if (target.exists())
        throw DatabaseError(QStringLiteral("The order database %1 already exists").arg(path));
    if (!QDir().mkpath(target.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot make the folder %1").arg(target.absolutePath()));

    // Built under a temporary name beside the target and renamed when complete, so that a
    // failure never leaves a half-made database where the programs look for one.
    QTemporaryFile scratch(target.absolutePath() + QStringLiteral("/kvtrd-XXXXXX.tmp"));
    if (!scratch.open())
        throw DatabaseError(QStringLiteral("Cannot write in the folder %1: %2")
                                .arg(target.absolutePath(), scratch.errorString()));
    scratch.close();
    fillNewDatabase(scratch.fileName());
    // A temporary file is private to its owner; the database is an ordinary file.
    scratch.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                           QFile::ReadOther);
    if (!QFile::rename(scratch.fileName(), target.absoluteFilePath()))
        throw DatabaseError(QStringLiteral("Cannot make the order database %1").arg(path));
    scratch.setAutoRemove(false);
}

namespace {

// Causes that show without opening the file (stat only): a read-only connection on a WAL file
// would make -wal and -shm files with the file's own permissions, and a refused file must be
// left as it was, with nothing beside it.
QString refusalWithoutOpening(const QString &path)
{
    const QFileInfo info(path);
    const QString file = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.isFile()) // a folder in its place too
        return QStringLiteral("找不到数据文件“%1”，程序无法打开订单数据。").arg(file);
    if (!info.isReadable())
        return QStringLiteral("数据文件“%1”无法读取，请检查它的读取权限。").arg(file);
    // As the connection judges it: permission bits that let nobody write mean read-only,
    // also for root.
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!info.isWritable() || !(info.permissions() & anyWrite))
        return QStringLiteral("数据文件“%1”是只读的，程序不能在其中保存订单。").arg(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isWritable() || !(folder.permissions() & anyWrite))
        return QStringLiteral("数据文件夹“%1”是只读的，程序不能在其中记下订单数据的改动，"
                              "请让它可写。")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    // Every write would fail on them; the program would run and lose what the seller enters.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QFileInfo companion(info.absoluteFilePath() + QLatin1String(suffix));
        if (companion.exists() &&
            (!companion.isWritable() || !(companion.permissions() & anyWrite)))
            return QStringLiteral("数据文件“%1”旁边的“%2”是只读的，程序不能保存订单，请让它可写。")
                .arg(file, QDir::toNativeSeparators(companion.absoluteFilePath()));
    }
    if (info.size() == 0)
        return QStringLiteral("数据文件“%1”是空的，不是本程序的订单数据库。").arg(file);
    return {};
}

QString journalMode(const Connection &db)
{
    Query mode(db);
    mode.setSql(QStringLiteral("pragma journal_mode"));
    mode.exec();
    return mode.next() ? mode.value(0).toString().toLower() : QString();
}

qint64 pragmaNumber(const Connection &db, const QString &pragma)
{
    Query query(db);
    query.setSql(QStringLiteral("pragma ") + pragma);
    query.exec();
    return query.next() ? query.value(0).toLongLong() : 0;
}

[[noreturn]] void failDamaged(const QString &path, const QString &why)
{
    Connection::markDamaged(path);
    throw DatabaseError::fromResultCode(
        SQLITE_CORRUPT, QStringLiteral("The order database %1 is damaged: %2").arg(path, why));
}

// SQLite cannot tell the -wal of another database from the file's own: it lays its pages over
// the file's. The file never shrinks (nothing vacuums it), so a -wal that makes it smaller than it
// is on disk belongs to another database, even when its pages happen to form a whole one.
void checkStrayWal(const Connection &db, const QString &path)
{
    const QFileInfo walFile(path + QStringLiteral("-wal"));
    if (walFile.size() <= 0)
        return;
    const qint64 seen = pragmaNumber(db, QStringLiteral("page_count")) *
                        pragmaNumber(db, QStringLiteral("page_size"));
    if (seen < QFileInfo(path).size())
        failDamaged(path, QStringLiteral("its -wal holds a database of %1 bytes, the file %2")
                              .arg(seen)
                              .arg(QFileInfo(path).size()));
}

// What a quick check of every page says: "ok" for a whole file.
QString quickCheck(const Connection &db)
{
    SqlStatement check(db, QStringLiteral("pragma quick_check(1)"));
    return check.step() ? check.columnValue(0).toString() : QString();
}

bool isWhole(const QString &checkResult)
{
    return checkResult.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

std::atomic<int> leftFileChecks{0};

std::function<void()> &leftFileCheckObserver()
{
    static std::function<void()> observer;
    return observer;
}

// SQLite calls it between steps of the check: a stop asked ends the check there, as the
// interrupt does inside a step.
struct CheckProgress {
    std::atomic<bool> stopAsked{false};
    bool observed = false;
};

int checkProgress(void *data)
{
    auto *progress = static_cast<CheckProgress *>(data);
    if (!progress->observed) {
        progress->observed = true;
        if (const std::function<void()> &observer = leftFileCheckObserver())
            observer();
    }
    return progress->stopAsked.load() ? 1 : 0;
}

// When and how large the file was last written, to tell whether another program wrote to it
// while it was read as it lies on disk.
std::optional<std::pair<qint64, qint64>> writeStamp(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair{qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                     qint64(info.st_size)};
}

// The schema of a file with no -wal beside it, read as the file lies on disk: the connection
// makes no -wal or -shm, so a file refused here is left with nothing new beside it. What it
// finds counts only when no other program had the file open or wrote to it meanwhile (it reads
// without locks); otherwise the ordinary read that follows judges the file. True when the schema
// passed.
bool checkSchemaAsOnDisk(const QString &path)
{
    const auto stamp = writeStamp(path);
    if (Connection::isOpenInAnotherProcess(path))
        return false;
    try {
        const Connection file = Connection::openAsOnDisk(path);
        checkOrderDatabase(file);
        return true;
    } catch (const DatabaseError &error) {
        if (Connection::isOpenInAnotherProcess(path) || writeStamp(path) != stamp)
            return false;
        const int code = error.resultCode() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            Connection::markDamaged(path);
        throw;
    }
}

// The file as a run that did not end left it, with its -wal: every page and every index is read
// (an integrity check; a quick check passes a -wal of an earlier copy of the file put back beside
// it, whose pages mix with later ones), before anything is written. The check holds the file's
// write lock, which it never uses: another program started meanwhile, which sees the file open
// here and leaves the check to this one, cannot write before it has ended. Until it has passed,
// no connection of the process checkpoints the -wal into the file. A stop breaks it off with
// nothing written and the -wal kept (the last close does not checkpoint it), so the next start
// checks again.
void checkLeftFile(const Connection &db, const QString &path, const LeftFileCheckRunner &run)
{
    const std::shared_ptr<DatabaseFile> file = db.file();
    if (file)
        file->beginCheck();
    const auto checked = qScopeGuard([&file] {
        if (file)
            file->endCheck();
    });
    ++leftFileChecks;
    qInfo("The order database %s was left by a run that did not end: it is checked",
          qPrintable(path));
    sqlite3 *handle = db.handle();
    const bool locked =
        sqlite3_exec(handle, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!locked)
        qWarning("The order database %s is checked without its write lock: %s", qPrintable(path),
                 sqlite3_errmsg(handle));
    QString result;
    std::exception_ptr failed;
    const auto check = [&db, &result, &failed] {
        try {
            SqlStatement integrity(db, QStringLiteral("pragma integrity_check(1)"));
            result = integrity.step() ? integrity.columnValue(0).toString() : QString();
        } catch (...) {
            failed = std::current_exception();
        }
    };
    CheckProgress progress;
    sqlite3_progress_handler(handle, 1000, &checkProgress, &progress);
    const LeftFileCheck leftCheck{check, [&progress, handle] {
                                      progress.stopAsked.store(true);
                                      sqlite3_interrupt(handle);
                                  }};
    if (run)
        run(leftCheck);
    else
        check();
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    // Whatever a stopped check said is no finding: the file is neither passed nor marked. Damage
    // that a step met before the stop was marked there.
    const bool stopped =
        progress.stopAsked.load() && !isWhole(result) && !(file && file->isKnownDamaged());
    // Damage found is marked while the check still holds the write lock: no commit of another
    // program comes between the finding and the mark.
    if (!stopped && !failed && !isWhole(result) && file)
        file->markDamaged(locked);
    if (locked)
        sqlite3_exec(handle, "rollback", nullptr, nullptr, nullptr);
    if (stopped) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        qInfo("The check of the order database %s was stopped", qPrintable(path));
        throw DatabaseError::fromResultCode(
            SQLITE_INTERRUPT,
            QStringLiteral("The check of the order database %1 was stopped").arg(path));
    }
    if (failed)
        std::rethrow_exception(failed);
    if (!isWhole(result))
        failDamaged(path, result);
}

} // namespace

QString orderDatabaseRefusal(const QString &path)
{
    const QString refusal = refusalWithoutOpening(path);
    if (!refusal.isEmpty())
        return refusal;
    if (Connection::isDamaged(path))
        return DatabaseError::damagedFileText(path);
    return QStringLiteral("数据文件“%1”无法使用：它已损坏、不是本程序的订单数据库，"
                          "或正被其他程序锁定。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

Connection openOrderDatabase(const QString &programFolder, const LeftFileCheckRunner &runCheck)
{
    const QString path = orderDatabasePath(programFolder);
    if (const QString refusal = refusalWithoutOpening(path); !refusal.isEmpty()) {
        DatabaseError error(QStringLiteral("The order database %1 cannot be used").arg(path));
        error.setUserText(refusal);
        throw error;
    }
    try {
        // Found damaged earlier, by this program or the other: it stays as it is.
        if (Connection::isDamaged(path))
            throw DatabaseError::fromResultCode(
                SQLITE_CORRUPT, QStringLiteral("The order database %1 is damaged").arg(path));
        const QFileInfo wal(path + QStringLiteral("-wal"));
        const bool schemaChecked = !wal.exists() && checkSchemaAsOnDisk(path);
        // The rest is read on a connection that cannot write, before the shared open touches
        // the file: that open would switch a foreign database to WAL for good.
        bool leftByARun = false;
        {
            const Connection check = Connection::openReadOnly(path);
            if (journalMode(check) != QLatin1String("wal")) {
                // Checked before its first switch: the shared open writes its header.
                if (const QString result = quickCheck(check); !isWhole(result))
                    failDamaged(path, result);
            } else if (wal.size() > 0 && !Connection::isOpenInAnotherProcess(path)) {
                // SQLite removes the -wal when the last connection closes: one found while no
                // other program has the file open was left by a run that did not end, or put
                // there by hand. A -wal of another database goes first; the schema check
                // could pass it.
                checkStrayWal(check, path);
                leftByARun = true;
            }
            if (!schemaChecked)
                checkOrderDatabase(check);
        }
        Connection db = Connection::open(path);
        try {
            if (leftByARun)
                checkLeftFile(db, path, runCheck);
            const QStringList restored = restoreOneRowTables(db);
            for (const QString &table : restored)
                qWarning("The order database had lost the row of %s; it has been put back",
                         qPrintable(table));
        } catch (...) {
            db.close();
            throw;
        }
        return db;
    } catch (DatabaseError &error) {
        // A full disk is no fault of the file: the seller frees space and starts again.
        if ((error.resultCode() & 0xff) == SQLITE_INTERRUPT)
            error.setUserText(leftFileCheckStoppedText());
        else if (error.isDiskFull())
            error.setUserText(
                QStringLiteral("数据文件“%1”所在的磁盘已满，程序无法打开订单数据。"
                               "请先腾出磁盘空间，再启动程序。")
                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        else
            error.setUserText(orderDatabaseRefusal(path));
        throw;
    }
}

int leftFileChecksRun()
{
    return leftFileChecks.load();
}

QString leftFileCheckStoppedText()
{
    return QStringLiteral("已停止检查数据文件，数据没有任何改动。程序现在结束，"
                          "下次启动时会重新检查数据文件。");
}

void setLeftFileCheckObserver(std::function<void()> observer)
{
    leftFileCheckObserver() = std::move(observer);
}

bool hasIndexUpgrades(const Connection &db)
{
    const QSet<QString> names = indexNames(db);
    for (const SchemaIndex &index : schemaIndexes()) {
        if (!names.contains(index.name.toLower()))
            return true;
    }
    for (const RetiredIndex &retired : retiredIndexes) {
        if (isRetiredIndexLeft(names, retired))
            return true;
    }
    return false;
}

void upgradeOrderIndexes(const Connection &db)
{
    upgradeIndexes(db);
}

void checkOrderDatabase(const Connection &db)
{
    for (const Schema::Table &table : Schema::tables) {
        const QString name = QString::fromLatin1(table.name);
        Query query(db);
        query.setSql(QStringLiteral("select name from pragma_table_info(:t)"));
        query.bindText(QStringLiteral("t"), name);
        query.exec();
        QStringList found;
        while (query.next())
            found.append(query.value(0).toString());
        if (found.isEmpty())
            throw DatabaseError(
                QStringLiteral("The order database %1 has no table %2").arg(db.path(), name));
        const QStringList expected = Schema::columnNames(name);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (i >= found.size() || found.at(i).compare(expected.at(i), Qt::CaseInsensitive)) {
                throw DatabaseError(
                    QStringLiteral("The table %1 of the order database %2 lacks the column %3 "
                                   "at place %4")
                        .arg(name, db.path(), expected.at(i))
                        .arg(i + 1));
            }
        }
        if (found.size() > expected.size())
            throw DatabaseError(
                QStringLiteral("The table %1 of the order database %2 has an unknown column %3")
                    .arg(name, db.path(), found.at(expected.size())));
    }
}

QStringList restoreOneRowTables(const Connection &db)
{
    QStringList restored;
    // Reading first keeps an ordinary open from taking the write lock, which it would then
    // wait for while the other program writes.
    Query present(db);
    present.setSql(QStringLiteral("select exists(select 1 from tb_qsxhb), exists(select 1 from "
                                  "szb), exists(select 1 from tb_rqb)"));
    present.exec();
    if (present.next() && present.value(0).toBool() && present.value(1).toBool() &&
        present.value(2).toBool())
        return restored;

    // Each insert tests and writes in one statement, so two programs starting together
    // cannot both put a row back.
    auto restore = [&](const char *table, const QString &sql,
                       const std::function<void(Query &)> &bind = {}) {
        Query query(db);
        query.setSql(sql);
        if (bind)
            bind(query);
        query.exec();
        if (query.rowsAffected() > 0)
            restored.append(QString::fromLatin1(table));
    };
    restore(Tables::qsxhb,
            QStringLiteral("insert into tb_qsxhb (qsxh) select (select coalesce(max(hbxh), 0) "
                           "from tb_ddb) where not exists (select 1 from tb_qsxhb)"));
    restore(Tables::szb,
            QStringLiteral("insert into szb (mm) select :mm "
                           "where not exists (select 1 from szb)"),
            [](Query &q) { q.bindText(QStringLiteral("mm"), QStringLiteral("1")); });
    restore(Tables::rqb,
            QStringLiteral("insert into tb_rqb (rq) select :rq "
                           "where not exists (select 1 from tb_rqb)"),
            [](Query &q) { q.bindDate(QStringLiteral("rq"), Clock::today()); });
    return restored;
}

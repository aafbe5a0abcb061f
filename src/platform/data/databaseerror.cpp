/*
 * Builds the errors thrown when a database statement or connection fails. Each error carries the
 * database's message, the statement, SQLite's result code and a cause in the user's words.
 * fromResultCode adds the cause from reasonOf. fromConnection first reports the code to
 * Connection, then keeps the system errno of an I/O error and names the database file in the
 * cause. withMessage rewords an error but keeps its code, errno, cause and user text. Every test
 * and text here looks only at the low byte of an extended result code.
 */
#include "databaseerror.h"

#include <cerrno>

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include "connection.h"

namespace {

// Standard error gets the statement under the message; bound values never appear in it.
std::string describe(const QString &message, const QString &statement)
{
    // A blank or whitespace-only statement adds nothing, so the text is the message alone.
    if (statement.trimmed().isEmpty())
        return message.toStdString();
    return QString(message + QStringLiteral("\n\n") + statement.trimmed()).toStdString();
}

} // namespace

DatabaseError::DatabaseError(const QString &message, const QString &statement,
                             const QString &userText)
    : ExplainedError(describe(message, statement), message, userText), m_message(message),
      m_statement(statement)
{
}

DatabaseError DatabaseError::fromResultCode(int code, const QString &message,
                                            const QString &statement)
{
    DatabaseError error(message, statement);
    error.m_code = code;
    error.setReason(reasonOf(code));
    return error;
}

DatabaseError DatabaseError::withMessage(const QString &message) const
{
    // Only the message changes; m_message feeds the failure box while the statement text is
    // rebuilt from the new message.
    DatabaseError error(message, m_statement, userText());
    error.m_code = m_code;
    error.m_systemError = m_systemError;
    error.setReason(reason());
    return error;
}

DatabaseError DatabaseError::fromConnection(sqlite3 *db, int code, const QString &message,
                                            const QString &statement)
{
    // Before anything else: from now on nothing of this process writes to a damaged file.
    Connection::noteResult(db, code);
    DatabaseError error = fromResultCode(code, message, statement);
    // Masking keeps the primary code, so every extended I/O code counts here; isDiskFull needs the
    // errno it reads.
    if (db && (code & 0xff) == SQLITE_IOERR)
        error.m_systemError = sqlite3_system_errno(db);
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    // A null connection or an empty file name leaves the path empty, so the cause keeps the text
    // without a file.
    const QString path = file && *file ? QString::fromUtf8(file) : QString();
    // A full disk is told as such, not as an error of reading or writing.
    if (error.isDiskFull())
        error.setReason(reasonOf(SQLITE_FULL));
    else if (!path.isEmpty())
        error.setReason(reasonOf(code, path));
    return error;
}

bool DatabaseError::isDamage() const
{
    return (m_code & 0xff) == SQLITE_CORRUPT || (m_code & 0xff) == SQLITE_NOTADB;
}

bool DatabaseError::isDiskFull() const
{
    // errno is only known for errors made by fromConnection; the others keep 0, so only
    // SQLITE_FULL counts for them.
    return (m_code & 0xff) == SQLITE_FULL || ((m_code & 0xff) == SQLITE_IOERR &&
                                              (m_systemError == ENOSPC || m_systemError == EDQUOT));
}

QString DatabaseError::reasonOf(int code, const QString &file)
{
    // With the file known, the cause says which file the user has to look at.
    if (!file.isEmpty()) {
        // Codes without a file-named text fall through to the general texts below, e.g.
        // SQLITE_BUSY.
        switch (code & 0xff) {
        case SQLITE_READONLY:
            return QStringLiteral("数据库文件“%1”、它旁边的 -wal 或 -shm 文件，或它所在的文件夹"
                                  "是只读的，数据写不进去。")
                .arg(file);
        case SQLITE_CANTOPEN:
            return QStringLiteral("数据库文件“%1”打不开。").arg(file);
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("没有读写数据库文件“%1”的权限。").arg(file);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return damagedFileText(file);
        default:
            break;
        }
    }
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral(
            "数据库正被另一个程序或窗口占用，等了一会儿仍没有空出来，请稍后再试。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，数据写不进去。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件或它所在的文件夹是只读的，数据写不进去。");
    case SQLITE_IOERR:
        return QStringLiteral("读写磁盘出错。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("数据库文件打不开。");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有读写数据库文件的权限。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏。");
    default:
        return {};
    }
}

QString DatabaseError::damagedFileText(const QString &file)
{
    const QString database = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    // Only the name is looked at (stat): the -wal is never opened here.
    const QString wal = database + QStringLiteral("-wal");
    // When a -wal file exists, the text names both files, since the damaged data may be in either.
    if (!QFileInfo::exists(wal))
        return QStringLiteral("数据库文件“%1”已损坏。为了不让损坏扩大，程序不再写入它。"
                              "请把它原样保留，不要删除、移动或覆盖，订单也许还能从中找回。")
            .arg(database);
    return QStringLiteral("从数据库文件“%1”和它旁边的“%2”读出的数据已损坏。为了不让损坏扩大，"
                          "程序不再写入这两个文件。请把它们原样保留，不要删除、移动或覆盖，"
                          "订单也许还能从中找回。")
        .arg(database, wal);
}

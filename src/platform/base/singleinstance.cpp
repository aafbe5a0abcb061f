/*
 * Lets only one copy run, and lets a later copy bring the first one forward. claim() serialises
 * starts with a QLockFile, then tries the local server named by ProgramLock::instanceName. If a
 * server answers, claim() sends it the restore line and returns false. Otherwise this copy removes
 * any leftover server file, listens, and emits restoreRequested for each restore line it receives.
 * The QLockFile is released only when claim() returns, after listening has begun, so the next
 * start finds the server.
 */
#include "singleinstance.h"

#include <exception>
#include <stdexcept>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>

#include "handlerguard.h"
#include "intervals.h"
#include "programlock.h"

Q_LOGGING_CATEGORY(lcInstance, "kestrow.instance", QtWarningMsg)

namespace {

// Milliseconds allowed for the connection and for the write.
constexpr int connectWait = 1000;
const QByteArray restoreMessage = QByteArrayLiteral("restore\n");

} // namespace

SingleInstance::SingleInstance(const QString &title, const QString &programFolder, QObject *parent)
    : QObject(parent)
{
    m_serverName = ProgramLock::instanceName(title, programFolder);
    m_lockPath = QDir::tempPath() + QLatin1Char('/') + m_serverName + QLatin1String(".lock");
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim()
{
    m_errorString.clear();
    // Two copies started at the same moment must not both decide they are first. The lock is
    // held only while a start checks, a second or two; a lock left by a copy that died is
    // taken over at once.
    QLockFile lock(m_lockPath);
    lock.setStaleLockTime(0);
    const int wait = Intervals::current().instanceLock;
    // For the message the wait is shown in whole seconds, at least 1: 500 ms shows 1 and 3000 ms
    // shows 3.
    if (!lock.tryLock(wait)) {
        const QString reason =
            lock.error() == QLockFile::LockFailedError
                ? QStringLiteral("另一次启动在 %1 秒内没有完成检查").arg(qMax(1, wait / 1000))
            : lock.error() == QLockFile::PermissionError ? QStringLiteral("没有权限创建锁文件")
                                                         : QStringLiteral("锁文件无法创建");
        m_errorString = QStringLiteral("无法确认程序是否已在运行：%1（锁文件“%2”）。请稍后再启动。")
                            .arg(reason, m_lockPath);
        reportFailure(std::make_exception_ptr(std::runtime_error(m_errorString.toStdString())));
        return false;
    }

    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // Waiting for the bytes to be written before disconnecting keeps the restore line from being
    // dropped; m_errorString stays empty, since this is not a failure.
    if (socket.waitForConnected(connectWait)) {
        socket.write(restoreMessage);
        socket.waitForBytesWritten(connectWait);
        socket.disconnectFromServer();
        qCInfo(lcInstance) << "another copy runs; asked it to restore its window";
        return false;
    }

    // Nobody answers: a server file left by a copy that crashed is removed.
    QLocalServer::removeServer(m_serverName);
    // Parented to this object, so it is deleted with it; the destructor closes it first.
    m_server = new QLocalServer(this);
    // Lets only this user connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcInstance) << "cannot listen for later copies:" << m_server->errorString();
        // This copy still runs; only later copies cannot reach it.
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptConnection(); });
    return true;
}

void SingleInstance::acceptConnection()
{
    // Takes every pending connection, since one signal may stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto readMessage = [this, socket] {
            // The "handled" property allows one message per connection, although readMessage runs
            // at once, on readyRead and on disconnect; canReadLine waits until a whole line
            // arrives, so "rest" followed by "ore\n" is read only on the second readyRead.
            if (socket->property("handled").toBool() || !socket->canReadLine())
                return;
            socket->setProperty("handled", true);
            if (socket->readLine() == restoreMessage) {
                qCInfo(lcInstance) << "restoring the window for a later copy";
                Q_EMIT restoreRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        // A line that arrives together with the close is still read; deleteLater is used because
        // the socket is still emitting its signal.
        connect(socket, &QLocalSocket::disconnected, this, [socket, readMessage] {
            readMessage();
            socket->deleteLater();
        });
        // Data may already be buffered before readyRead was connected.
        readMessage();
    }
}

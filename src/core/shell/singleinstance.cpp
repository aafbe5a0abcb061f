/*
 * Lets only one copy of the program run for each title, user and program folder. The constructor
 * derives a local-socket name and a lock-file path from these three. While holding the lock file,
 * claim tries to reach an earlier copy's server and sends it a restore line; when no copy answers,
 * it becomes the server itself. acceptConnection reads one line from each later copy and emits
 * restoreRequested when that line matches.
 */
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstance, "kestrow.instance", QtWarningMsg)

namespace {

constexpr int connectWait = 1000;
const QByteArray restoreMessage = QByteArrayLiteral("restore\n");

// USER is set on Unix-like systems and USERNAME on Windows; the result is empty when neither is
// set.
QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

} // namespace

SingleInstance::SingleInstance(const QString &title, const QString &programFolder, QObject *parent)
    : QObject(parent)
{
    // Socket names must stay short: the folder goes in as a hash.
    const QByteArray folderHash =
        QCryptographicHash::hash(QDir::cleanPath(programFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    m_serverName =
        title + QLatin1Char('-') + userName() + QLatin1Char('-') + QString::fromLatin1(folderHash);
    m_lockPath = QDir::tempPath() + QLatin1Char('/') + m_serverName + QLatin1String(".lock");
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim()
{
    // Two copies started at the same moment must not both decide they are first.
    QLockFile lock(m_lockPath);
    // A stale time of 0 means the lock is never treated as stale, so lock() waits for as long as
    // another copy holds it. The lock is released when lock goes out of scope at either return.
    lock.setStaleLockTime(0);
    lock.lock();

    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // An answer within one second means an earlier copy is listening.
    if (socket.waitForConnected(connectWait)) {
        socket.write(restoreMessage);
        socket.waitForBytesWritten(connectWait);
        socket.disconnectFromServer();
        qCInfo(lcInstance) << "another copy runs; asked it to restore its window";
        return false;
    }

    // Nobody answers: a server file left by a copy that crashed is removed.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcInstance) << "cannot listen for later copies:" << m_server->errorString();
        // This copy is still the only one running; later copies just cannot reach it.
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptConnection(); });
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto readMessage = [this, socket] {
            // The handled property makes each socket act on at most one line, however many of
            // readyRead, disconnected and the direct call below reach it.
            if (socket->property("handled").toBool() || !socket->canReadLine())
                return;
            socket->setProperty("handled", true);
            if (socket->readLine() == restoreMessage) {
                qCInfo(lcInstance) << "restoring the window for a later copy";
                Q_EMIT restoreRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        connect(socket, &QLocalSocket::disconnected, this, [socket, readMessage] {
            readMessage();
            socket->deleteLater();
        });
        // Data may have arrived before the connections above were made.
        readMessage();
    }
}

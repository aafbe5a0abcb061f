#include "fixtureserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Decodes form-encoded text: pairs are split on '&' and '+' becomes a space before
// percent-decoding, so an encoded %2B stays a plus. A pair without '=' gives an empty value, and a
// repeated name keeps the last value because QMap::insert replaces it. Example: "a=1+2&b%20c=%41"
// gives a as "1 2" and "b c" as "A".
QMap<QString, QByteArray> decodeFieldBytes(const QByteArray &encoded)
{
    QMap<QString, QByteArray> fields;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QByteArray::fromPercentEncoding(value));
    }
    return fields;
}

// The same decoding with each value read as UTF-8; the byte variants keep values that are not
// UTF-8 as they came.
QMap<QString, QString> decodeFields(const QByteArray &encoded)
{
    QMap<QString, QString> fields;
    const auto bytes = decodeFieldBytes(encoded);
    for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
        fields.insert(it.key(), QString::fromUtf8(it.value()));
    return fields;
}

// Chosen by the file suffix with case ignored; an unknown suffix goes out as
// application/octet-stream.
QByteArray contentTypeFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html";
    if (suffix == QLatin1String("xml"))
        return "text/xml";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    if (suffix == QLatin1String("js"))
        return "application/javascript";
    if (suffix == QLatin1String("css"))
        return "text/css";
    return "application/octet-stream";
}

// An unlisted code still gets a placeholder phrase, so the status line keeps its three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QMap<QString, QString> FixtureServer::Request::formFields() const
{
    return decodeFields(body);
}

QMap<QString, QString> FixtureServer::Request::queryFields() const
{
    // The query was stored as the Latin-1 reading of the raw bytes, so toLatin1() gives those
    // bytes back for decoding.
    return decodeFields(query.toLatin1());
}

QMap<QString, QByteArray> FixtureServer::Request::formFieldBytes() const
{
    return decodeFieldBytes(body);
}

QMap<QString, QByteArray> FixtureServer::Request::queryFieldBytes() const
{
    return decodeFieldBytes(query.toLatin1());
}

FixtureServer::Response FixtureServer::Response::html(const QByteArray &body,
                                                      const QByteArray &charset)
{
    Response response;
    // The charset goes only into the header; the body bytes are sent as given.
    response.contentType = "text/html; charset=" + charset;
    response.body = body;
    return response;
}

FixtureServer::Response FixtureServer::Response::redirect(const QString &location)
{
    Response response;
    response.status = 302;
    response.contentType = "text/plain";
    // The body stays empty; the client finds the target in Location.
    response.headers.append({"Location", location.toUtf8()});
    return response;
}

FixtureServer::Response FixtureServer::Response::notFound()
{
    Response response;
    response.status = 404;
    response.contentType = "text/plain";
    response.body = "not found";
    return response;
}

FixtureServer::FixtureServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this]() { onNewConnection(); });
}

FixtureServer::~FixtureServer()
{
    stop();
}

bool FixtureServer::start()
{
    // A second start() keeps the port already chosen. Port 0 lets the system pick a free port,
    // which port() reads back.
    if (m_server->isListening())
        return true;
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void FixtureServer::stop()
{
    // The keys are copied and the map is cleared before aborting, so the disconnected handler's
    // removal finds nothing to change while the loop runs.
    m_server->close();
    const auto sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

quint16 FixtureServer::port() const
{
    return m_server->serverPort();
}

QString FixtureServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QUrl FixtureServer::url(const QString &pathAndQuery) const
{
    return QUrl(base() + pathAndQuery);
}

void FixtureServer::route(const QString &path, const Response &response)
{
    // The fixed response is wrapped in a handler that returns a copy each time; a second route on
    // the same path replaces the first.
    m_routes.insert(path, [response](const Request &) { return response; });
}

void FixtureServer::route(const QString &path, const Handler &handler)
{
    m_routes.insert(path, handler);
}

void FixtureServer::removeRoute(const QString &path)
{
    m_routes.remove(path);
}

void FixtureServer::serveFolder(const QString &folder)
{
    // Kept as an absolute path, so the containment check in respond() compares against a stable
    // prefix.
    m_folder = QDir(folder).absolutePath();
}

QList<FixtureServer::Request> FixtureServer::requestsTo(const QString &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

bool FixtureServer::waitForRequest(const QString &path, int timeoutMs)
{
    // Only requests that arrive after the call count; an earlier request to the path does not end
    // the wait.
    const qsizetype seen = requestsTo(path).size();
    QDeadlineTimer deadline(timeoutMs);
    while (requestsTo(path).size() == seen) {
        if (deadline.hasExpired())
            return false;
        // Each loop wakes after 10 ms or on the next request, whichever comes first, so the
        // deadline is checked at least that often.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        connect(this, &FixtureServer::requestReceived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void FixtureServer::onNewConnection()
{
    // Drains every pending connection. A socket that disconnects is dropped from the map and
    // deleted later.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FixtureServer::onReadyRead(QTcpSocket *socket)
{
    // A socket dropped by stop() may still deliver data; it is ignored here.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();

    // Nothing is parsed until the blank line that ends the headers has arrived; partial reads pile
    // up in the buffer.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Lines are split on '\n' and then trimmed, which drops each '\r'.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // A request line without a target ends the connection with no answer.
    if (requestLine.size() < 2) {
        socket->abort();
        return;
    }

    Request request;
    request.method = requestLine.at(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are lowercased; a line with no colon, or one that starts with a colon, is
        // skipped.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
    }
    // A missing Content-Length means an empty body. Example: with the headers ending at offset 100
    // and a length of 12, at least 116 bytes are needed, and the body is bytes 104 to 115.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return; // the body is still coming
    request.body = buffer.mid(headerEnd + 4, length);
    // One request is read per connection, since every response closes it.
    buffer.clear();

    const QByteArray target = requestLine.at(1);
    const qsizetype mark = target.indexOf('?');
    // Only the path is percent-decoded; the query stays raw for the field decoders.
    request.path = QUrl::fromPercentEncoding(mark < 0 ? target : target.left(mark));
    request.query = mark < 0 ? QString() : QString::fromLatin1(target.mid(mark + 1));
    m_requests.append(request);

    // The request is recorded and answered before requestReceived is emitted, so a waiter woken by
    // the signal already finds it in requestsTo().
    const Response response = respond(request);
    Q_EMIT requestReceived(request.path);
    // A held response leaves the client waiting until it or stop() ends the connection.
    if (response.hold)
        return;
    if (response.delayMs > 0) {
        // The QPointer lets the delayed send skip a socket deleted during the delay.
        QPointer<QTcpSocket> later(socket);
        QTimer::singleShot(response.delayMs, this, [later, response]() {
            if (later)
                send(later, response);
        });
        return;
    }
    send(socket, response);
}

FixtureServer::Response FixtureServer::respond(const Request &request) const
{
    // Routes match the decoded path exactly; the query is not part of the key.
    const auto handler = m_routes.constFind(request.path);
    if (handler != m_routes.constEnd())
        return (*handler)(request);
    if (m_folder.isEmpty())
        return Response::notFound();

    // cleanPath folds ".." segments. The prefix check with a trailing slash then refuses any path
    // outside the folder, and the folder itself. Example: folder /srv/f with path /../g becomes
    // /srv/g and is refused.
    const QString file = QDir::cleanPath(m_folder + request.path);
    if (!file.startsWith(m_folder + QLatin1Char('/')))
        return Response::notFound();
    QFile source(file);
    // Directories and files that cannot be opened fall back to 404.
    if (!QFileInfo(file).isFile() || !source.open(QIODevice::ReadOnly))
        return Response::notFound();
    Response response;
    response.contentType = contentTypeFor(file);
    response.body = source.readAll();
    return response;
}

void FixtureServer::send(QTcpSocket *socket, const Response &response)
{
    // Content-Length is taken from the body. Connection: close and disconnectFromHost() end the
    // exchange once the write has gone out; extra headers follow the fixed ones.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "Connection: close\r\n";
    for (const auto &header : response.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "\r\n";
    out += response.body;
    socket->write(out);
    socket->disconnectFromHost();
}

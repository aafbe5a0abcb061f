#pragma once

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include "testwaits.h"

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server for tests. It listens on 127.0.0.1 only, on a port the system picks,
// answers from in-memory routes first and then from files under a folder, and records every
// request (with its body) so tests can see what a page sent. Only Qt Core and Network are used,
// so any test can compile it in.
class FixtureServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QString path;                          // decoded path, without the query
        QString query;                         // encoded query, without '?'
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        // Fields of an application/x-www-form-urlencoded body or of the query, decoded as
        // UTF-8; the Bytes forms keep the raw bytes (a GBK page posts GBK).
        QMap<QString, QString> formFields() const;
        QMap<QString, QString> queryFields() const;
        QMap<QString, QByteArray> formFieldBytes() const;
        QMap<QString, QByteArray> queryFieldBytes() const;
    };

    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // extra headers, e.g. Location
        int delayMs = 0;                              // answer after this pause
        bool hold = false; // never answer; the connection stays open until the server stops

        static Response html(const QByteArray &body, const QByteArray &charset = "utf-8");
        static Response redirect(const QString &location);
        static Response notFound();
    };

    using Handler = std::function<Response(const Request &)>;

    explicit FixtureServer(QObject *parent = nullptr);
    ~FixtureServer() override;

    // Starts listening; false when no port could be had.
    bool start();
    void stop();
    quint16 port() const;

    // Full address of a path on this server, e.g. url("/list.html?page=2").
    QUrl url(const QString &pathAndQuery) const;
    QString base() const; // "http://127.0.0.1:<port>"

    // In-memory routes match the path exactly (no query) and win over files.
    void route(const QString &path, const Response &response);
    void route(const QString &path, const Handler &handler);
    void removeRoute(const QString &path);
    // Files under this folder are served by their relative path.
    void serveFolder(const QString &folder);

    // Requests seen so far, in arrival order.
    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until a request for the path arrives; false after the timeout.
    bool waitForRequest(const QString &path, int timeoutMs = TestWaits::eventMs);

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    Response respond(const Request &request) const;
    static void send(QTcpSocket *socket, const Response &response);

    QTcpServer *m_server = nullptr;
    QString m_folder;
    QHash<QString, Handler> m_routes;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one copy of the program running per user and program folder. The first copy listens
// on a local socket; a later copy tells it to restore its window and then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: the application title; the user and the program folder are added to it.
    explicit SingleInstance(const QString &title, const QString &programFolder,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now listens); false when another copy runs, which
    // has been asked to restore its window.
    bool claim();

    QString serverName() const { return m_serverName; }

Q_SIGNALS:
    void restoreRequested(); // a later copy was started

private:
    void acceptConnection();

    QString m_serverName;
    QString m_lockPath;
    QLocalServer *m_server = nullptr;
};

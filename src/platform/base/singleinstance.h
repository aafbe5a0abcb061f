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
    // has been asked to restore its window, or when that could not be found out: the lock
    // that keeps two starts from deciding at once was not had within Intervals::instanceLock.
    // Such a failure has been shown in the failure box and sets failed(). Either way a false
    // claim ends the program.
    bool claim();
    // True when the last claim() could not tell whether another copy runs.
    bool failed() const { return !m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; }

    QString serverName() const { return m_serverName; }
    QString lockPath() const { return m_lockPath; }

Q_SIGNALS:
    void restoreRequested(); // a later copy was started

private:
    void acceptConnection();

    QString m_serverName;
    QString m_lockPath;
    QString m_errorString;
    QLocalServer *m_server = nullptr;
};

#pragma once

#include <QString>

// Keeps one copy of a program that shows no window running per user and program folder,
// without the local socket of SingleInstance and its network library: the running copy holds
// a lock on a file, which the system lets go when the copy ends, also when it crashes. A later
// copy finds the lock held and ends; the running copy has no window to bring forward.
class ProgramLock {
public:
    // title: the application title; the user and the program folder are added to it.
    ProgramLock(const QString &title, const QString &programFolder);
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // True when this is the only copy, which now holds the lock until it is destroyed; false
    // when another copy holds it, or when the lock file cannot be used: that failure has been
    // shown in the failure box and sets failed(). Either way a false claim ends the program.
    bool claim();
    bool failed() const { return !m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; }
    QString path() const { return m_path; }

    // The title with the user and a hash of the program folder: the name that the copies of a
    // program for one folder meet at, here and in SingleInstance.
    static QString instanceName(const QString &title, const QString &programFolder);

    // True when a copy holds the lock; takes nothing.
    static bool isHeld(const QString &title, const QString &programFolder);

private:
    QString m_path;
    QString m_errorString;
    int m_file = -1;
};

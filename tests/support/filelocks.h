#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>

// The POSIX locks that a process holds on a file, as the kernel lists them in /proc/locks
// ("1: POSIX  ADVISORY  READ 1234 fd:01:5678 128 128"). Reading /proc/locks opens no
// descriptor of the file itself, so it never disturbs the locks it reports.
inline int posixLocksOn(const QString &path, qint64 pid = ::getpid())
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    const QString inode = QStringLiteral("%1:%2:%3")
                              .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(quint64(info.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    int found = 0;
    const QStringList lines = QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // "->" marks a lock that waits; it is not held.
        if (fields.size() < 6 || fields.at(1) != QLatin1String("POSIX"))
            continue;
        if (fields.at(4) == QString::number(pid) && fields.at(5) == inode)
            ++found;
    }
    return found;
}

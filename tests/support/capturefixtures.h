#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include "gbktext.h"

// Text in GBK with CR LF line breaks, as the page text of the browser gives it.
inline QByteArray gbkText(const QString &text)
{
    QString crlf = text;
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Gbk::encode(crlf);
}

// A saved page text of tests/capture/fixtures (UTF-8 there), in GBK.
inline QByteArray fixturePage(const QString &name)
{
    const QString path = qEnvironmentVariable("KESTROW_SOURCE_DIR") +
                         QStringLiteral("/tests/capture/fixtures/") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(path));
    return gbkText(QString::fromUtf8(file.readAll()));
}

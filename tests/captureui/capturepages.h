#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "fixtureserver.h"
#include "gbktext.h"

// A page of tests/captureui/fixtures, as stored there (UTF-8).
inline QByteArray capturePageFixture(const QString &name)
{
    QFile file(qEnvironmentVariable("KESTROW_SOURCE_DIR") +
               QStringLiteral("/tests/captureui/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(name));
    return file.readAll();
}

// A fixture page as the marketplace sends it: in GBK, or in UTF-8.
inline FixtureServer::Response capturePage(const QString &name, bool gbk = false)
{
    const QByteArray utf8 = capturePageFixture(name);
    return gbk ? FixtureServer::Response::html(Gbk::encode(QString::fromUtf8(utf8)), "gbk")
               : FixtureServer::Response::html(utf8);
}

#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "capture/gbktext.h"
#include "core/marketplace.h"
#include "platform/data/query.h"
#include "platform/data/sqlvalue.h"

// Page dumps and order rows for the capture program's tests.
namespace CaptureToolFixture {

// Text in GBK with CR LF line breaks.
inline QByteArray gbk(const QString &text)
{
    QString crlf = text;
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Gbk::encode(crlf);
}

// A page text of tests/capturetool/fixtures (UTF-8 there).
inline QString pageText(const QString &name)
{
    const QString path = qEnvironmentVariable("KESTROW_SOURCE_DIR") +
                         QStringLiteral("/tests/capturetool/fixtures/") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The logistics list as the seller opens it.
inline QString listAddress()
{
    return Marketplace::taobaoLogisticsList();
}

// A dump as the context-menu entry writes it: address, page text and an unused last part.
inline QByteArray dump(const QString &address, const QString &text)
{
    return gbk(address + QLatin1Char('@') + text + QStringLiteral("@tail"));
}

inline QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    Query q(db);
    q.setSql(sql);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

inline int count(const QSqlDatabase &db, const QString &table)
{
    return scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
}

inline void exec(const QSqlDatabase &db, const QString &sql)
{
    Query q(db);
    q.setSql(sql);
    q.exec();
}

// Every column of the order row with the number; empty when there is none.
inline QVariantMap orderRow(const QSqlDatabase &db, const QString &ddh)
{
    Query q(db);
    q.setSql(QStringLiteral("select * from tb_ddb where ddh= :ddh "));
    q.bindText(QStringLiteral("ddh"), ddh);
    q.exec();
    QVariantMap row;
    if (q.next()) {
        for (const QString &field : q.fieldNames())
            row.insert(field, q.value(field));
    }
    return row;
}

// An order row with a buyer, an address, a capture day and a merge number. Returns its iid.
inline qint64 insertOrder(const QSqlDatabase &db, const QString &ddh, const QString &buyer,
                          const QString &address, const QDate &captured, qint64 mergeNumber)
{
    Query q(db);
    q.setSql(QStringLiteral("insert into tb_ddb (ddh,tbyhm,sfrdz,sjcjrq,hbxh,gmsl,xsdj) "
                            "values (:ddh,:tbyhm,:sfrdz,:sjcjrq,:hbxh,1,1)"));
    q.bindText(QStringLiteral("ddh"), ddh);
    q.bindText(QStringLiteral("tbyhm"), buyer);
    q.bindText(QStringLiteral("sfrdz"), address);
    q.bindDate(QStringLiteral("sjcjrq"), captured);
    q.bindInteger(QStringLiteral("hbxh"), mergeNumber);
    q.exec();
    return q.lastInsertId().toLongLong();
}

} // namespace CaptureToolFixture

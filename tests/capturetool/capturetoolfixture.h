#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "capturefixtures.h"
#include "connection.h"
#include "marketplace.h"
#include "orderrows.h"
#include "sqlvalue.h"

// Page dumps and order rows for the capture program's tests.
namespace CaptureToolFixture {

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
    return gbkText(address + QLatin1Char('@') + text + QStringLiteral("@tail"));
}

using OrderRows::count;
using OrderRows::exec;
using OrderRows::orderRow;
using OrderRows::scalar;

// An order row with a buyer, an address, a capture day and a merge number. Returns its iid.
inline qint64 insertOrder(const Connection &db, const QString &ddh, const QString &buyer,
                          const QString &address, const QDate &captured, qint64 mergeNumber)
{
    return OrderRows::insertOrder(db, buyer, captured, mergeNumber,
                                  {{QStringLiteral("ddh"), SqlValue::text(ddh)},
                                   {QStringLiteral("sfrdz"), SqlValue::text(address)},
                                   {QStringLiteral("gmsl"), SqlValue::number(1)},
                                   {QStringLiteral("xsdj"), SqlValue::currency(1)}});
}

} // namespace CaptureToolFixture

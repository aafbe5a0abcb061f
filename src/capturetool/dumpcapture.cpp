#include "dumpcapture.h"

#include <stdexcept>

#include "capturestore.h"
#include "databaseerror.h"
#include "dumpfile.h"
#include "gbktext.h"
#include "marketplace.h"
#include "multiitemparser.h"
#include "query.h"
#include "taobaoparser.h"
#include "transaction.h"

namespace {

// A failed order is named, so that the seller knows which order to look for.
[[noreturn]] void failOrder(const QString &orderNumber, const DatabaseError &error)
{
    throw std::runtime_error(QStringLiteral("The order %1 could not be stored: %2")
                                 .arg(orderNumber, error.message())
                                 .toUtf8()
                                 .toStdString());
}

// The rows of the last capture run that came without an address: a page that a run could not
// read. Rows entered or imported by hand stay, and so do rows whose address is null.
void deleteRowsWithoutAddress(const Connection &db)
{
    Query q(db);
    q.add(QStringLiteral("delete from  tb_ddb where sfrdz= :sfrdz "))
        .add(QStringLiteral("and ddh in (select ddh from tb_lsddb)"));
    q.bindText(QStringLiteral("sfrdz"), QString());
    q.exec();
}

} // namespace

QString DumpCapture::wrongPageMessage()
{
    return QStringLiteral("请到淘宝发货网页采集订单或者您现在还没有订单");
}

QString DumpCapture::logisticsListAddress()
{
    return Marketplace::taobaoLogisticsHost() + QStringLiteral("/user/order_list_new.htm");
}

DumpCapture::DumpCapture(const QByteArray &dump) : m_parts(DumpFile::parts(dump)) {}

DumpCapture::Outcome DumpCapture::check() const
{
    if (m_parts.size() < 3)
        return Outcome::TooFewParts;
    if (!Gbk::decode(m_parts.at(0)).contains(logisticsListAddress()))
        return Outcome::NotLogisticsList;
    return Outcome::Stored;
}

QString DumpCapture::shopNick() const
{
    return ReadShopName(m_parts.value(1));
}

DumpCapture::Outcome DumpCapture::store(const Connection &db, const QString &shop, double ieVersion)
{
    m_orders = m_rowsStored = m_duplicates = 0;
    const QByteArray page = m_parts.value(1);
    CaptureStore store(db);
    {
        // The rows without an address are found through the last run's order numbers.
        Transaction transaction(db);
        deleteRowsWithoutAddress(db);
        store.clearRunTables();
        transaction.commit();
    }
    if (!Gbk::contains(page, Gbk::encode(QStringLiteral("订单编号："))))
        return Outcome::NoOrderLabel;

    ParseOptions options;
    options.layout = LayoutForBrowserVersion(ieVersion);
    options.shortStatusWords = true;
    try {
        const CaptureStore::PageResult result =
            store.storePage(page, options, shop, CaptureStore::ZeroRows::WithEachMultiItemOrder);
        m_orders = result.orders;
        m_rowsStored = result.rowsStored;
        m_duplicates = result.duplicates;
    } catch (const OrderStoreError &error) {
        failOrder(error.orderNumber(), error);
    }
    return Outcome::Stored;
}

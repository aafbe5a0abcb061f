#include "dumpcapture.h"

#include <QDir>
#include <QFileInfo>

#include "capturestore.h"
#include "databaseerror.h"
#include "dumpfile.h"
#include "explainederror.h"
#include "gbktext.h"
#include "marketplace.h"
#include "multiitemparser.h"
#include "query.h"
#include "taobaoparser.h"
#include "transaction.h"

namespace {

QString databaseFileOf(const Connection &db)
{
    return QDir::toNativeSeparators(QFileInfo(db.path()).absoluteFilePath());
}

// A failed order is named, so that the seller knows which order to look for: the orders before
// it on the page are stored, it and those after it are not. Standard error gets the database's
// own words.
[[noreturn]] void failOrder(const Connection &db, const OrderStoreError &error)
{
    const QString order = error.orderNumber().section(QLatin1Char('_'), 0, 0);
    DatabaseError failed = error.withMessage(QStringLiteral("The order %1 could not be stored: %2")
                                                 .arg(error.orderNumber(), error.message()));
    failed.setUserText(
        order.isEmpty()
            ? QStringLiteral("网页上的订单没有全部保存到数据文件“%1”，采集已停止。")
                  .arg(databaseFileOf(db))
            : QStringLiteral("订单 %1 和网页上它后面的订单没有保存到数据文件“%2”，采集已停止；"
                             "它前面的订单已经保存。")
                  .arg(order, databaseFileOf(db)));
    throw failed;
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
    explainFailure(QStringLiteral("采集到的订单都没有保存到数据文件“%1”，采集已停止。")
                       .arg(databaseFileOf(db)),
                   [&] {
                       // The rows without an address are found through the last run's order
                       // numbers.
                       Transaction transaction(db);
                       deleteRowsWithoutAddress(db);
                       store.clearRunTables();
                       transaction.commit();
                   });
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
        failOrder(db, error);
    }
    return Outcome::Stored;
}

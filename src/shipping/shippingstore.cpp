/*
 * Reads and writes the shipping tables over one Connection: the courier-button table tb_kdpmb, the
 * two tables clearBarcodeCheck empties, and the order table tb_ddb. The instance methods run plain
 * Query statements on the stored connection. The static load methods rebuild a DataSet's SQL and
 * parameters and reopen it with tb_ddb as its update table, so edits made in the grid post back to
 * tb_ddb. postOrCancel is the post step that the controller's row edits go through.
 */
#include "shippingstore.h"

#include "dataset.h"
#include "query.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

// recordShipment writes this text into ddzt on each row it marks as shipped.
const QString shippedStatus = QStringLiteral("卖家已发货，等待买家确认");

// Every load ends here, so the data set writes its edits to tb_ddb.
void openOn(DataSet &shippingList)
{
    shippingList.setUpdateTable(QStringLiteral("tb_ddb"));
    shippingList.open();
}

} // namespace

ShippingStore::ShippingStore(const Connection &db) : m_db(db) {}

void ShippingStore::clearCourierButtons()
{
    Query q(m_db);
    q.setSql(QStringLiteral("delete from tb_kdpmb "));
    q.exec();
}

int ShippingStore::courierButtonCount() const
{
    Query q(m_db);
    q.setSql(QStringLiteral("select count(*) as expr1001 from tb_kdpmb "));
    q.exec();
    // An empty result yields 0.
    return q.next() ? q.value(0).toInt() : 0;
}

bool ShippingStore::addCourierButtons(const CourierButtons &buttons)
{
    try {
        Query q(m_db);
        q.setSql(QStringLiteral("insert into tb_kdpmb(kdmc,ibuttonxz,ibuttonqr) "
                                "values(:kdmc,:ibuttonxz,:ibuttonqr)"));
        q.bindText(QStringLiteral("kdmc"), buttons.kdmc);
        q.bindInteger(QStringLiteral("ibuttonxz"), buttons.select);
        q.bindInteger(QStringLiteral("ibuttonqr"), buttons.confirm);
        q.exec();
        return true;
    } catch (const std::exception &error) {
        // The ranking passes a refused row over; the log keeps why.
        qWarning("The buttons of courier %s were not stored: %s", qPrintable(buttons.kdmc),
                 error.what());
        return false;
    }
}

std::optional<CourierButtons> ShippingStore::courierButtons(const QString &kdmc) const
{
    Query q(m_db);
    q.setSql(QStringLiteral("select * from tb_kdpmb where kdmc= :kdmc "));
    q.bindText(QStringLiteral("kdmc"), kdmc);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return CourierButtons{q.value(QStringLiteral("kdmc")).toString(),
                          q.value(QStringLiteral("ibuttonxz")).toInt(),
                          q.value(QStringLiteral("ibuttonqr")).toInt()};
}

// Rows arrive in ascending ibuttonqr order and each one overwrites base, so the last and largest
// value wins. For example, 3, 7 and 5 give 7, and an empty table gives 0.
int ShippingStore::offlineBaseOrdinal() const
{
    Query q(m_db);
    q.setSql(QStringLiteral("select * from tb_kdpmb order by ibuttonqr "));
    q.exec();
    int base = 0;
    while (q.next())
        base = q.value(QStringLiteral("ibuttonqr")).toInt();
    return base;
}

void ShippingStore::clearBarcodeCheck()
{
    Query q(m_db);
    q.setSql(QStringLiteral("delete from tb_hdb "));
    q.exec();
    q.setSql(QStringLiteral("delete from tb_ddbq"));
    q.exec();
}

void ShippingStore::recordShipment(const QString &ddh, bool resetBarcodeCheck)
{
    // The update and the optional clearing share one transaction, and commit is reached only when
    // both finish without throwing.
    Transaction transaction(m_db);
    Query q(m_db);
    // The order's own row and its item rows "<ddh>_<n>"; the number is matched literally.
    q.setSql(QStringLiteral("update tb_ddb set ddzt= :ddzt,sffh= :sffh where ddh= :ddh or ddh "
                            "like :prefix escape '\\' "));
    q.bindText(QStringLiteral("ddzt"), shippedStatus);
    q.bindText(QStringLiteral("sffh"), QStringLiteral("是"));
    q.bindText(QStringLiteral("ddh"), ddh);
    // escapeLike keeps any wildcard characters in ddh literal, then \_ matches a real underscore
    // and % the item number. For ddh 123, the rows 123, 123_1 and 123_2 match, but 1234 does not.
    q.bindText(QStringLiteral("prefix"), SqlValue::escapeLike(ddh) + QStringLiteral("\\_%"));
    q.exec();
    if (resetBarcodeCheck)
        clearBarcodeCheck();
    transaction.commit();
}

bool ShippingStore::isShipped(const QString &ddh) const
{
    Query q(m_db);
    // Only a row with exactly this ddh counts, so the item rows with a suffix never make it true.
    q.setSql(QStringLiteral("select count(*) from tb_ddb where ddh= :ddh and sffh= :sffh "));
    q.bindText(QStringLiteral("ddh"), ddh);
    q.bindText(QStringLiteral("sffh"), QStringLiteral("是"));
    q.exec();
    return q.next() && q.value(0).toInt() > 0;
}

int ShippingStore::preScannedShopCount() const
{
    Query q(m_db);
    // Counts the distinct mcdp shops among tb_ddb rows whose kddh appears in tb_kddhb; no result
    // row gives 0.
    q.setSql(QStringLiteral("select count(*) from (select distinct mcdp from tb_ddb where kddh "
                            "in  (select kddh from tb_kddhb  ) ) "));
    q.exec();
    return q.next() ? q.value(0).toInt() : 0;
}

void ShippingStore::loadUnshipped(DataSet &shippingList, const QString &shop, bool printedOnly)
{
    shippingList.close();
    shippingList.clearSql();
    shippingList.clearParams();
    // Rows of the shop with a 14-character ddh that are either in the status bound below or have
    // sffh 否, ordered by hbxh and then iid.
    shippingList.addLine(
        QStringLiteral("select * from tb_ddb where  mcdp= :mcdp and   length(ddh)=14  "
                       "and (ddzt= :ddzt or sffh= :sffh) "));
    shippingList.setParam(QStringLiteral("mcdp"), SqlValue::text(shop));
    shippingList.setParam(QStringLiteral("ddzt"),
                          SqlValue::text(QStringLiteral("买家已付款，等待卖家发货")));
    shippingList.setParam(QStringLiteral("sffh"), SqlValue::text(QStringLiteral("否")));
    if (printedOnly) {
        shippingList.addLine(QStringLiteral(" and sfdy= :sfdy "));
        // Only rows whose sfdy is true remain when the printed-only box is ticked.
        shippingList.setParam(QStringLiteral("sfdy"), SqlValue::boolean(true));
    }
    shippingList.addLine(QStringLiteral(" order by hbxh,iid"));
    openOn(shippingList);
}

void ShippingStore::loadPreScanned(DataSet &shippingList, const QString &shop)
{
    shippingList.close();
    shippingList.clearSql();
    shippingList.clearParams();
    shippingList.addLine(
        QStringLiteral("select * from tb_ddb where kddh in  (select kddh from tb_kddhb  "
                       "where   length(ddh)=14 order by iid ) and mcdp= :mcdp "));
    // In the order of scanning, then of the rows.
    shippingList.addLine(QStringLiteral(" order by (select min(k.iid) from tb_kddhb k where "
                                        "k.kddh=tb_ddb.kddh), iid"));
    shippingList.setParam(QStringLiteral("mcdp"), SqlValue::text(shop));
    openOn(shippingList);
}

// CurrentOrder opens and returns at once, so it skips the date range, the buyer and product
// filters and the ordering. The other cases fall through to those shared conditions.
void ShippingStore::loadLauncher(DataSet &shippingList, Launcher launcher,
                                 const LauncherFilter &filter)
{
    shippingList.close();
    shippingList.clearSql();
    shippingList.clearParams();
    const auto param = [&shippingList](const char *name, const QVariant &value) {
        shippingList.setParam(QString::fromLatin1(name), value);
    };
    // The same sffh value 否 is bound by CurrentOrder and All.
    const QVariant notShipped = SqlValue::text(QStringLiteral("否"));
    switch (launcher) {
    case Launcher::CurrentOrder:
        if (filter.hbxh != 0) {
            shippingList.addLine(
                QStringLiteral("select * from tb_ddb where hbxh= :hbxh and sffh= :sffh "
                               "and sfth= :sfth and length(ddh)=14  "));
            param("hbxh", SqlValue::integer(filter.hbxh));
        } else {
            // Merge number 0 means "not yet numbered": it would reach unrelated rows, so only
            // the current order itself is loaded.
            shippingList.addLine(
                QStringLiteral("select * from tb_ddb where iid= :iid and sffh= :sffh "
                               "and sfth= :sfth and length(ddh)=14  "));
            param("iid", SqlValue::integer(filter.iid));
        }
        param("sffh", notShipped);
        param("sfth", SqlValue::boolean(false));
        openOn(shippingList);
        return;
    case Launcher::Ticked:
        shippingList.addLine(
            QStringLiteral("select * from tb_ddb where sfxz= :sfxz  and   length(ddh)=14 "
                           "and sjcjrq>= :rq1 and sjcjrq<= :rq2 "));
        param("sfxz", SqlValue::boolean(true));
        break;
    case Launcher::TickedShipped:
        shippingList.addLine(
            QStringLiteral("select * from tb_ddb where sfxz= :sfxz and sffh= :sffh and  "
                           "length(ddh)=14  and  sjcjrq>= :rq1 and sjcjrq<= :rq2 "));
        param("sfxz", SqlValue::boolean(true));
        param("sffh", SqlValue::text(QStringLiteral("是")));
        break;
    case Launcher::All:
        shippingList.addLine(
            QStringLiteral("select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2 "
                           "and  length(ddh)=14 and sffh= :sffh and sfth= :sfth "));
        param("sffh", notShipped);
        param("sfth", SqlValue::boolean(false));
        break;
    }
    // The range is inclusive on both ends, compared on sjcjrq.
    param("rq1", SqlValue::dateTime(filter.from));
    param("rq2", SqlValue::dateTime(filter.to));
    // An empty buyer or product adds no condition; a given one must match exactly.
    if (!filter.buyer.isEmpty()) {
        shippingList.addLine(QStringLiteral(" and tbyhm= :tbyhm"));
        param("tbyhm", SqlValue::text(filter.buyer));
    }
    if (!filter.product.isEmpty()) {
        shippingList.addLine(QStringLiteral(" and cpmc= :cpmc"));
        param("cpmc", SqlValue::text(filter.product));
    }
    shippingList.addLine(QStringLiteral(" order by hbxh,iid"));
    openOn(shippingList);
}

void ShippingStore::postOrCancel(DataSet &rows)
{
    try {
        rows.post();
    } catch (...) {
        // Cancelling takes the data set out of its edit state before the failure propagates, so
        // the next edit starts clean.
        rows.cancel();
        throw;
    }
}

/*
 * Writes parsed PaiPai deals into the capture database and completes them from their deal pages. A
 * tick clears the run list. It then stores each deal record with storeDeal, which adds the numbers
 * of the new rows to tb_lsddb. Those numbers come back from runNumbers, and completeDeal fills
 * each deal's rows from its page. addSenderWhenMissing adds the shop's sender row once, and every
 * query goes through the one connection held in m_db.
 */
#include "paipaistore.h"

#include "capturedrow.h"
#include "capturestore.h"
#include "clock.h"
#include "paipaiparser.h"
#include "query.h"
#include "transaction.h"

namespace {

// Runs a count query bound to one text parameter and returns its first column, 0 when no row comes
// back.
qint64 countOf(const Connection &db, const QString &sql, const QString &name, const QString &value)
{
    Query q(db);
    q.setSql(sql);
    q.bindText(name, value);
    q.exec();
    return q.next() ? q.value(0).toLongLong() : 0;
}

// A LIKE pattern that matches the text literally at the start ("\" escapes).
QString prefixPattern(const QString &text)
{
    // The backslash is doubled first so that the escapes added next for % and _ are not doubled
    // again; "D_1" becomes "D\_1%", which matches "D_1" and "D_12" but not "DX1".
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped + QLatin1Char('%');
}

} // namespace

PaipaiStore::PaipaiStore(const Connection &db) : m_db(db) {}

bool PaipaiStore::addSenderWhenMissing(const QString &shop)
{
    // An empty shop adds nothing and runs no query.
    if (shop.isEmpty())
        return false;
    if (countOf(m_db,
                QStringLiteral("select count(*) as expr1001 from tb_fhrxxb where tbyhm= :tbyhm "),
                QStringLiteral("tbyhm"), shop) != 0)
        return false;
    // The shop name fills both the user-name and the unit-name column.
    Query q(m_db);
    q.setSql(QStringLiteral("insert into tb_fhrxxb(tbyhm,dwmc) values(:tbyhm,:dwmc)"));
    q.bindText(QStringLiteral("tbyhm"), shop);
    q.bindText(QStringLiteral("dwmc"), shop);
    q.exec();
    return true;
}

void PaipaiStore::clearRunList()
{
    Query q(m_db);
    q.setSql(QStringLiteral("delete from tb_lsddb "));
    q.exec();
}

PaipaiStore::DealResult PaipaiStore::storeDeal(const QByteArray &record, const QString &shop)
{
    const PaipaiDeal deal = ParsePaipaiDeal(record);
    // Read once so that every row and log row of the deal carries the same capture day.
    const QDate today = Clock::today();
    DealResult result;
    result.dealNumber = deal.dealNumber;
    // The commit is the last step, so a DatabaseError thrown by any query below leaves the unit
    // uncommitted.
    Transaction unit(m_db);
    for (const PaipaiItem &item : deal.items) {
        // Each item is checked on its own row number, so one multi-item deal can give both new
        // rows and log rows.
        if (countOf(m_db,
                    QStringLiteral("select count(*) as expr1001 from tb_ddb where ddh= :ddh "),
                    QStringLiteral("ddh"), item.rowNumber) != 0) {
            Query log(m_db);
            log.setSql(QStringLiteral("insert into tb_rzb(ddh,cpmc,cpxhgg,cjrq,sjcjrq,bz)"
                                      " values(:ddh,:cpmc,:cpxhgg,:cjrq,:sjcjrq,:bz)"));
            log.bindText(QStringLiteral("ddh"), item.rowNumber);
            log.bindText(QStringLiteral("cpmc"), item.goodsName);
            log.bindText(QStringLiteral("cpxhgg"), QString());
            log.bindText(QStringLiteral("cjrq"), deal.dealTime);
            log.bindDate(QStringLiteral("sjcjrq"), today);
            log.bindText(QStringLiteral("bz"), CaptureStore::duplicateReason());
            log.exec();
            ++result.duplicates;
        } else {
            // The number enters the run list before the row itself; both belong to the same unit.
            Query runList(m_db);
            runList.setSql(QStringLiteral("insert into tb_lsddb(ddh) values(:ddh)"));
            runList.bindText(QStringLiteral("ddh"), item.rowNumber);
            runList.exec();
            deal.row(item, shop, today).insert(m_db);
            ++result.rowsStored;
        }
        // Every goods name is listed, also of a deal already stored.
        if (countOf(m_db,
                    QStringLiteral("select count(*) as expr1001 from tb_cpmcb where cpmc= :cpmc "),
                    QStringLiteral("cpmc"), item.goodsName) == 0) {
            Query product(m_db);
            product.setSql(QStringLiteral("insert into tb_cpmcb(cpmc,xhgg) values(:cpmc,:xhgg)"));
            product.bindText(QStringLiteral("cpmc"), item.goodsName);
            product.bindText(QStringLiteral("xhgg"), QString());
            product.exec();
        }
    }
    unit.commit();
    return result;
}

QStringList PaipaiStore::runNumbers() const
{
    Query q(m_db);
    // Ordered by iid; the ddh column is read by its name.
    q.setSql(QStringLiteral("select * from tb_lsddb order by iid "));
    q.exec();
    QStringList numbers;
    while (q.next())
        numbers << q.value(QStringLiteral("ddh")).toString();
    return numbers;
}

int PaipaiStore::completeDeal(const QString &dealNumber, const PaipaiDealPage &page)
{
    Query q(m_db);
    // Updates every row whose ddh starts with the deal number: for deal D, the rows D, D_2 and
    // D_3, and any other number that begins with D.
    q.setSql(QStringLiteral("update tb_ddb set yzbm= :yzbm,kdmc= :kdmc,kddh= :kddh,mjxz= :mjxz "
                            "where ddh like :ddh escape '\\' "));
    q.bindText(QStringLiteral("yzbm"), page.postcode);
    q.bindText(QStringLiteral("kdmc"), page.courier);
    q.bindText(QStringLiteral("kddh"), page.waybillNumber);
    q.bindText(QStringLiteral("mjxz"), page.buyerChoice);
    q.bindText(QStringLiteral("ddh"), prefixPattern(dealNumber));
    q.exec();
    // The count of rows the update changed, 0 when none matches.
    return q.rowsAffected();
}

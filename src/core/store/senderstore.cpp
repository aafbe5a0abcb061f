/*
 * Reads and writes the sender records of tb_fhrxxb through the data module's database and its
 * senderRecords data set. Plain queries answer lookups (findShop, shopNames) and do the writes;
 * each insert, update or password change ends by reloading senderRecords so the list window shows
 * the stored state. A write by iid that hits no row goes through requireRecordFound, which reloads
 * the list and throws SenderMissingError. currentRecord, currentId, deleteCurrent and postPending
 * act on the data set's current row.
 */
#include "senderstore.h"

#include "dataset.h"
#include "orderdatamodule.h"
#include "qmvsys.h"
#include "query.h"

namespace {

// Binds, by name, all 13 named parameters that insert and update use, so the binding order need
// not follow a statement's column order. brqm takes bzsm and fhrsq takes csmc.
void bindRecord(Query &query, const SenderRecord &record)
{
    query.bindText(QStringLiteral("jjr"), record.jjr);
    query.bindText(QStringLiteral("jjrdz"), record.jjrdz);
    query.bindText(QStringLiteral("dh"), record.dh);
    query.bindText(QStringLiteral("sjhm"), record.sjhm);
    query.bindText(QStringLiteral("jbr"), record.jbr);
    query.bindText(QStringLiteral("yzbm"), record.yzbm);
    query.bindText(QStringLiteral("dwmc"), record.dwmc);
    query.bindText(QStringLiteral("csmc"), record.csmc);
    query.bindText(QStringLiteral("strwz"), record.strwz);
    query.bindText(QStringLiteral("tbyhm"), record.tbyhm);
    query.bindText(QStringLiteral("bzsm"), record.bzsm);
    query.bindText(QStringLiteral("brqm"), record.bzsm);
    query.bindText(QStringLiteral("fhrsq"), record.csmc);
}

// A write by iid that changed no row found no record: the list is shown as it now is and the
// user told that nothing was saved.
void requireRecordFound(SenderStore &store, const Query &query, const QString &notSaved)
{
    // rowsAffected above zero means the iid matched; otherwise the list is reloaded before
    // throwing, so a deleted row disappears from view.
    if (query.rowsAffected() > 0)
        return;
    store.reloadList();
    throw SenderMissingError(
        QStringLiteral("这条发货人信息已不存在（可能已被删除），%1").arg(notSaved).toStdString());
}

SenderStore::SaveResult check(const SenderRecord &record)
{
    // The company is checked before the shop, so a record with both empty gives CompanyEmpty. Only
    // the empty string fails; a single space counts as filled in.
    if (record.dwmc.isEmpty())
        return SenderStore::SaveResult::CompanyEmpty;
    if (record.tbyhm.isEmpty())
        return SenderStore::SaveResult::ShopEmpty;
    return SenderStore::SaveResult::Saved;
}

} // namespace

SenderStore::SenderStore(OrderDataModule &dataModule) : m_dataModule(dataModule) {}

qint64 SenderStore::findShop(const QString &shop) const
{
    Query query(m_dataModule.database());
    query.setSql(QStringLiteral("select iid from tb_fhrxxb where tbyhm= :tbyhm "));
    query.bindText(QStringLiteral("tbyhm"), shop);
    query.exec();
    // 0 stands for no match; the first row returned decides the iid.
    return query.next() ? query.value(0).toLongLong() : 0;
}

void SenderStore::loadList()
{
    DataSet *list = m_dataModule.senderRecords();
    // Closed before its SQL is replaced and then opened again, so senderRecords always ends on
    // this query.
    list->close();
    list->setSql(QStringLiteral("select * from tb_fhrxxb order by iid "));
    list->open();
}

void SenderStore::reloadList()
{
    DataSet *list = m_dataModule.senderRecords();
    if (list->isOpen())
        list->reopen();
    else
        loadList();
}

QStringList SenderStore::shopNames() const
{
    Query query(m_dataModule.database());
    query.setSql(QStringLiteral("select distinct tbyhm from tb_fhrxxb order by tbyhm "));
    query.exec();
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

SenderRecord SenderStore::currentRecord() const
{
    const DataSet *list = m_dataModule.senderRecords();
    // A closed list or no current row gives a record whose texts are all empty.
    if (!list->isOpen() || list->currentRow() < 0)
        return {};
    const auto text = [list](const char *field) {
        return list->text(QLatin1String(field));
    };
    // The brace order must follow SenderRecord's fields from jjr to bzsm; moving a field in the
    // struct would silently shift these values.
    return {text("jjr"),  text("jjrdz"), text("dh"),    text("sjhm"),  text("jbr"), text("yzbm"),
            text("dwmc"), text("csmc"),  text("strwz"), text("tbyhm"), text("bzsm")};
}

qint64 SenderStore::currentId() const
{
    const DataSet *list = m_dataModule.senderRecords();
    if (!list->isOpen() || list->currentRow() < 0)
        return 0;
    return list->integer(QStringLiteral("iid"));
}

SenderStore::SaveResult SenderStore::insert(const SenderRecord &record)
{
    const SaveResult checked = check(record);
    // A failed check returns before any query runs or the list is touched.
    if (checked != SaveResult::Saved)
        return checked;
    Query query(m_dataModule.database());
    query.add(QStringLiteral(
        "insert into tb_fhrxxb(jjr,jjrdz,dh,jbr,sjhm,yzbm,dwmc,csmc,strwz,tbyhm,bzsm,brqm,fhrsq)"));
    query.add(QStringLiteral(" values(:jjr,:jjrdz,:dh,:jbr,:sjhm,:yzbm,:dwmc,:csmc,:strwz,:tbyhm,"
                             ":bzsm,:brqm,:fhrsq )"));
    bindRecord(query, record);
    query.exec();
    // There is no rowsAffected check here, unlike in update and setPassword.
    reloadList();
    return SaveResult::Saved;
}

SenderStore::SaveResult SenderStore::update(qint64 iid, const SenderRecord &record)
{
    const SaveResult checked = check(record);
    if (checked != SaveResult::Saved)
        return checked;
    Query query(m_dataModule.database());
    query.setSql(QStringLiteral(
        "update tb_fhrxxb set jjr= :jjr,jjrdz= :jjrdz,dh= :dh,sjhm= :sjhm,jbr= :jbr,yzbm= :yzbm,"
        "dwmc= :dwmc,csmc= :csmc,strwz= :strwz,tbyhm= :tbyhm,bzsm= :bzsm,brqm= :brqm,"
        "fhrsq= :fhrsq  where iid= :iid "));
    bindRecord(query, record);
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
    // Must come before reloadList: on a miss it reloads the list and throws, so the next line runs
    // only when a row changed.
    requireRecordFound(*this, query, QStringLiteral("修改没有保存。"));
    reloadList();
    return SaveResult::Saved;
}

bool SenderStore::deleteCurrent()
{
    DataSet *list = m_dataModule.senderRecords();
    if (!list->isOpen() || list->currentRow() < 0)
        return false;
    list->deleteCurrent();
    return true;
}

void SenderStore::postPending()
{
    DataSet *list = m_dataModule.senderRecords();
    // In any other state nothing is pending, and the data set is left alone.
    if (list->state() == DataSet::State::Edit || list->state() == DataSet::State::Insert)
        list->post();
}

SenderStore::PasswordResult SenderStore::setPassword(qint64 iid, const QString &password,
                                                     const QString &confirmation)
{
    // Emptiness is checked first, so an empty password with any confirmation gives Empty, not
    // Mismatch.
    if (password.isEmpty() || confirmation.isEmpty())
        return PasswordResult::Empty;
    if (password != confirmation)
        return PasswordResult::Mismatch;
    Query query(m_dataModule.database());
    query.setSql(QStringLiteral("update tb_fhrxxb set mm= :mm where iid= :iid "));
    // mm receives lock's result under qmvsysKey, not the typed text.
    query.bindText(QStringLiteral("mm"), lock(password, qmvsysKey()));
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
    requireRecordFound(*this, query, QStringLiteral("密码没有设置。"));
    reloadList();
    return PasswordResult::Saved;
}

#include "productstore.h"

#include "dataset.h"
#include "dbhouse.h"
#include "query.h"

QString ProductStore::allCategories()
{
    return QStringLiteral("所有");
}

ProductStore::ProductStore(Tdbhouse &dbhouse) : m_dbhouse(dbhouse) {}

QStringList ProductStore::categories() const
{
    Query query(m_dbhouse.database());
    query.setSql(QStringLiteral("select distinct fl from tb_cpmcb "));
    query.exec();
    QStringList result;
    while (query.next())
        result.append(query.value(0).toString());
    return result;
}

void ProductStore::showAll()
{
    DataSet *list = m_dbhouse.qcpxx();
    list->close();
    list->setSql(QStringLiteral("select * from tb_cpmcb order by iid "));
    list->open();
}

void ProductStore::showCategory(const QString &category)
{
    if (category.isEmpty() || category == allCategories()) {
        showAll();
        return;
    }
    DataSet *list = m_dbhouse.qcpxx();
    list->close();
    list->setSql(QStringLiteral("select * from tb_cpmcb where fl= :fl order by iid "));
    list->setParam(QStringLiteral("fl"), SqlValue::text(category));
    list->open();
}

ProductStore::SaveResult ProductStore::save(const Product &product)
{
    if (product.name.isEmpty())
        return SaveResult::NameEmpty;
    if (product.category == allCategories())
        return SaveResult::CategoryAll;

    Query count(m_dbhouse.database());
    count.setSql(QStringLiteral("select count(*) as expr1001 from tb_cpmcb where cpmc= :cpmc "));
    count.bindText(QStringLiteral("cpmc"), product.name);
    count.exec();
    const bool listed = count.next() && count.value(0).toLongLong() != 0;

    Query write(m_dbhouse.database());
    if (listed)
        write.setSql(QStringLiteral("update tb_cpmcb set xhgg= :xhgg,fl= :fl where cpmc= :cpmc "));
    else
        write.setSql(QStringLiteral("insert into tb_cpmcb(cpmc,xhgg,fl) values(:cpmc,:xhgg,:fl) "));
    write.bindText(QStringLiteral("cpmc"), product.name);
    write.bindText(QStringLiteral("xhgg"), product.model);
    write.bindText(QStringLiteral("fl"), product.category);
    write.exec();
    return SaveResult::Saved;
}

bool ProductStore::removeCurrent()
{
    DataSet *list = m_dbhouse.qcpxx();
    if (!list->isOpen() || list->isEmpty())
        return false;
    Query remove(m_dbhouse.database());
    remove.setSql(QStringLiteral("delete from tb_cpmcb where cpmc= :cpmc "));
    remove.bindText(QStringLiteral("cpmc"), list->text(QStringLiteral("cpmc")));
    remove.exec();
    list->reopen();
    return true;
}

std::optional<Product> ProductStore::current() const
{
    const DataSet *list = m_dbhouse.qcpxx();
    if (!list->isOpen() || list->currentRow() < 0)
        return std::nullopt;
    return Product{list->text(QStringLiteral("cpmc")), list->text(QStringLiteral("xhgg")),
                   list->text(QStringLiteral("fl"))};
}

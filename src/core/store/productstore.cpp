#include "productstore.h"

#include <stdexcept>

#include "dataset.h"
#include "orderdatamodule.h"
#include "query.h"

QString ProductStore::allCategories()
{
    return QStringLiteral("所有");
}

ProductStore::ProductStore(OrderDataModule &dataModule) : m_dataModule(dataModule) {}

QStringList ProductStore::categories() const
{
    Query query(m_dataModule.database());
    query.setSql(QStringLiteral("select distinct fl from tb_cpmcb "));
    query.exec();
    QStringList result;
    while (query.next())
        result.append(query.value(0).toString());
    return result;
}

void ProductStore::showAll()
{
    DataSet *list = m_dataModule.productRecords();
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
    DataSet *list = m_dataModule.productRecords();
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

    // A capture may list the same name at any moment, so no test is made apart from a write:
    // the insert tests and writes in one statement (the unique index on cpmc refuses a second
    // row as well, where the file has it), and when it finds the name the rows of that name
    // are updated. Should they have gone in between, the insert runs again.
    const auto write = [this, &product](const QString &sql) {
        Query query(m_dataModule.database());
        query.setSql(sql);
        query.bindText(QStringLiteral("cpmc"), product.name);
        query.bindText(QStringLiteral("xhgg"), product.model);
        query.bindText(QStringLiteral("fl"), product.category);
        query.exec();
        return query.rowsAffected() > 0;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (write(QStringLiteral("insert or ignore into tb_cpmcb(cpmc,xhgg,fl) "
                                 "select :cpmc,:xhgg,:fl "
                                 "where not exists (select 1 from tb_cpmcb where cpmc= :cpmc) ")))
            return SaveResult::Saved;
        if (write(QStringLiteral("update tb_cpmcb set xhgg= :xhgg,fl= :fl where cpmc= :cpmc ")))
            return SaveResult::Saved;
    }
    throw std::runtime_error(QStringLiteral("产品“%1”没有保存：它在保存时一再被别处删除，请重试。")
                                 .arg(product.name)
                                 .toStdString());
}

bool ProductStore::removeCurrent()
{
    DataSet *list = m_dataModule.productRecords();
    if (!list->isOpen() || list->isEmpty())
        return false;
    Query remove(m_dataModule.database());
    remove.setSql(QStringLiteral("delete from tb_cpmcb where cpmc= :cpmc "));
    remove.bindText(QStringLiteral("cpmc"), list->text(QStringLiteral("cpmc")));
    remove.exec();
    list->reopen();
    return true;
}

std::optional<Product> ProductStore::current() const
{
    const DataSet *list = m_dataModule.productRecords();
    if (!list->isOpen() || list->currentRow() < 0)
        return std::nullopt;
    return Product{list->text(QStringLiteral("cpmc")), list->text(QStringLiteral("xhgg")),
                   list->text(QStringLiteral("fl"))};
}

#include "initialisation.h"

#include "query.h"
#include "transaction.h"

Initialisation::Initialisation(const Connection &db) : m_db(db) {}

void Initialisation::run(const QString &keptShop, const std::function<void(int)> &progress)
{
    const auto step = [&progress](int position) {
        if (progress)
            progress(position);
    };

    Transaction transaction(m_db);
    Query query(m_db);

    query.setSql(QStringLiteral("update  tb_qsxhb set qsxh= :qsxh "));
    query.bindInteger(QStringLiteral("qsxh"), 0);
    query.exec();
    step(20);

    query.setSql(QStringLiteral("delete from  tb_ddb  "));
    query.exec();
    step(30);

    query.setSql(QStringLiteral("delete from  tb_fhrxxb where tbyhm<> :tbyhm   "));
    query.bindText(QStringLiteral("tbyhm"), keptShop);
    query.exec();
    step(50);

    query.setSql(QStringLiteral("delete from  tb_cpmcb  "));
    query.exec();
    step(60);

    query.setSql(QStringLiteral("delete from  tb_ddexcelb  "));
    query.exec();

    transaction.commit();
    step(100);
}

/*
 * Empties the order tables in one transaction on a given connection and reports progress between
 * statements; runOnFile does the same on a connection that it opens and closes itself.
 */
#include "initialisation.h"

#include <sqlite3.h>

#include <QScopeGuard>

#include "databaseerror.h"
#include "query.h"
#include "transaction.h"

Initialisation::Initialisation(const Connection &db) : m_db(db) {}

void Initialisation::run(const QString &keptShop, const std::function<void(int)> &progress)
{
    // A missing callback is simply skipped.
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

    // Removes the sender records of every shop except keptShop.
    query.setSql(QStringLiteral("delete from  tb_fhrxxb where tbyhm<> :tbyhm   "));
    query.bindText(QStringLiteral("tbyhm"), keptShop);
    query.exec();
    step(50);

    query.setSql(QStringLiteral("delete from  tb_cpmcb  "));
    query.exec();
    step(60);

    query.setSql(QStringLiteral("delete from  tb_ddexcelb  "));
    query.exec();

    // Until this commit nothing is kept: a throw from progress before it leaves the tables as they
    // were, while a throw at 100 comes after it.
    transaction.commit();
    step(100);
}

void Initialisation::runOnFile(const QString &path, const QString &keptShop,
                               const std::function<void(int)> &progress)
{
    Connection own = Connection::open(path);
    // Closes the connection on every way out, including a throw from run.
    const auto close = qScopeGuard([&own] { own.close(); });
    Initialisation(own).run(keptShop, progress);
}

void Initialisation::requireNoTransaction(const Connection &program)
{
    // sqlite3_get_autocommit returns zero while a transaction is open on the handle.
    if (!sqlite3_get_autocommit(program.handle()))
        throw DatabaseError(QStringLiteral("The program's connection has a transaction open; the "
                                           "initialisation needs it closed."));
}

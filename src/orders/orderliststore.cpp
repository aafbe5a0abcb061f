/*
 * Loads one merge group's rows into the item grid and ticks or unticks the whole order list. Each
 * public method hands a private worker to explainFailure together with a sentence for the user, so
 * a failure carries that sentence; the worker does the data-set work. tickRows runs every post
 * inside one Transaction, and when any step throws it reads the list again before rethrowing.
 */
#include "orderliststore.h"

#include <exception>

#include <QString>

#include "databaseerror.h"
#include "dataset.h"
#include "explainederror.h"
#include "sqlvalue.h"
#include "transaction.h"

void OrderListStore::loadGroupItems(DataSet &items, qint64 mergeNumber, qint64 iid)
{
    explainFailure(QStringLiteral("智能序号 %1 的订单明细没有读出。").arg(mergeNumber),
                   [&] { openGroupItems(items, mergeNumber, iid); });
}

void OrderListStore::openGroupItems(DataSet &items, qint64 mergeNumber, qint64 iid)
{
    // Closing and clearing both statement and parameters first means neither hbxh nor iid from the
    // previous group stays bound to the new statement.
    items.close();
    items.clearSql();
    items.clearParams();
    // Example: merge number 0 with iid 42 loads only row 42; merge number 7 loads every row whose
    // hbxh is 7, whatever its iid.
    if (mergeNumber != 0) {
        items.setSql(QStringLiteral("select * from tb_ddb where hbxh= :hbxh order by tbyhm,iid "));
        items.setParam(QStringLiteral("hbxh"), SqlValue::integer(mergeNumber));
    } else {
        items.setSql(QStringLiteral("select * from tb_ddb where iid= :iid order by tbyhm,iid "));
        items.setParam(QStringLiteral("iid"), SqlValue::integer(iid));
    }
    items.open();
}

void OrderListStore::tickListed(DataSet &orders, const Connection &db, bool ticked)
{
    explainFailure(ticked ? QStringLiteral("列表中的订单没有选中，选中标记没有改动。")
                          : QStringLiteral("列表中的订单没有取消选中，选中标记没有改动。"),
                   [&] { tickRows(orders, db, ticked); });
}

void OrderListStore::tickRows(DataSet &orders, const Connection &db, bool ticked)
{
    // A closed or empty list returns before any transaction starts, and no mark changes.
    if (!orders.isOpen() || orders.isEmpty())
        return;
    const QString field = QStringLiteral("sfxz");
    orders.fetchAll(); // every listed order is marked
    // The views stay suspended for the whole loop; both the commit path and the failure path call
    // resumeViews.
    orders.suspendViews();
    try {
        Transaction transaction(db);
        for (int row = 0; row < orders.rowCount(); ++row) {
            orders.setCurrentRow(row);
            // Rows that already carry the wanted mark are skipped, so only changed rows are
            // posted.
            if (orders.boolean(field) == ticked)
                continue;
            orders.setField(field, ticked);
            orders.post();
        }
        transaction.commit();
    } catch (...) {
        // The rows in memory went ahead of the rolled-back table: read them again. When that
        // fails too the list no longer shows the table, and the user is told so.
        if (orders.state() != DataSet::State::Browse && orders.isOpen())
            orders.cancel();
        QString rereadFailure;
        // A failure to read the list again is only recorded as text, so the error that started the
        // rollback is still the one thrown.
        try {
            orders.reopen();
            orders.first();
        } catch (const DatabaseError &e) {
            rereadFailure = e.message();
        } catch (const std::exception &e) {
            rereadFailure = QString::fromUtf8(e.what());
        } catch (...) {
            rereadFailure = QStringLiteral("unknown error");
        }
        orders.resumeViews();
        // The list was read again, so the original error is rethrown unchanged.
        if (rereadFailure.isEmpty())
            throw;
        const QString notReread =
            QStringLiteral("The order list could not be read again after the rollback: ") +
            rereadFailure;
        // Rethrowing inside a try recovers the original type; a DatabaseError keeps its result
        // code, statement, user text and reason, and the reread failure is appended to its
        // message.
        try {
            throw;
        } catch (const DatabaseError &e) {
            DatabaseError both = DatabaseError::fromResultCode(
                e.resultCode(), e.message() + QStringLiteral("\n") + notReread, e.statement());
            both.setUserText(e.userText());
            both.setReason(e.reason());
            throw both;
        } catch (const std::exception &e) {
            throw DatabaseError(QString::fromUtf8(e.what()) + QStringLiteral("\n") + notReread);
        } catch (...) {
            throw DatabaseError(notReread);
        }
    }
    orders.first();
    orders.resumeViews();
}

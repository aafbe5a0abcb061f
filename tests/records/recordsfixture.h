#pragma once

#include <functional>

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "connection.h"
#include "dbware.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "testfolders.h"

// A program folder with a new order database, the data module open on it and a scripted
// prompter. Setup statements run straight on the connection, outside the code under test.
struct RecordsFixture {
    TestFolders folders;
    ScriptedPrompter prompter;
    OrderDataModule dataModule;

    RecordsFixture()
    {
        dbware().reset();
        createOrderDatabase(orderDatabasePath(folders.home()));
        dataModule.open(folders.home());
    }
    ~RecordsFixture() { dbware().reset(); }

    Connection db() const { return dataModule.database(); }

    void exec(const QString &sql, const QVariantList &values = {}) const
    {
        const RawSql::Result result = RawSql::run(db(), sql, values);
        QVERIFY2(result.ok, qPrintable(result.error));
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        return scalarIn(db(), sql, values);
    }

    static QVariant scalarIn(const Connection &db, const QString &sql,
                             const QVariantList &values = {})
    {
        const RawSql::Result result = RawSql::run(db, sql, values);
        if (!result.ok)
            qWarning() << result.error;
        return result.first();
    }

    int count(const QString &table) const
    {
        return scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
};

// Runs action on the next modal window of class T once it is shown; the test goes on
// when exec() returns. Fails the test when no such window shows within five seconds.
template <class T> void whenModal(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    auto *waited = new int(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action] {
        T *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            if (++*waited > 500) {
                timer->stop();
                timer->deleteLater();
                delete waited;
                QFAIL("no modal window came up");
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete waited;
        action(window);
    });
    timer->start();
}

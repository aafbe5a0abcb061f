#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QVariantList>

#include "database.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"

// A few order rows in a SQLite file, read through a DataSet and shared by a DataSetModel.
class OrderFixture {
public:
    struct Row {
        QString tbyhm;
        double kdfy;
        int gmsl;
        double hjje;
        bool sfdy;
        QString ddzt;
    };

    OrderFixture(const QString &folder, const QList<Row> &rows)
        : m_connection(QStringLiteral("grid%1").arg(++counter()))
    {
        const QString path = folder + QStringLiteral("/orders.mdb");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(path);
            if (!db.open())
                qFatal("cannot create the order file");
            QSqlQuery q(db);
            exec(q, "create table tb_ddb (iid INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "tbyhm TEXT COLLATE NOCASE default '', kdfy CURRENCY REAL default 0, "
                    "gmsl INTEGER default 0, hjje CURRENCY REAL default 0, "
                    "sfdy BOOLEAN INTEGER default 0, ddzt TEXT COLLATE NOCASE default '', "
                    "kdmc TEXT COLLATE NOCASE default '')");
            for (const Row &row : rows) {
                q.prepare(QStringLiteral("insert into tb_ddb (tbyhm, kdfy, gmsl, hjje, sfdy, "
                                         "ddzt) values (?, ?, ?, ?, ?, ?)"));
                for (const QVariant &v :
                     QVariantList{row.tbyhm, row.kdfy, row.gmsl, row.hjje, int(row.sfdy), row.ddzt})
                    q.addBindValue(v);
                if (!q.exec())
                    qFatal("insert failed: %s", qPrintable(q.lastError().text()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
        m_db = Database::open(path, m_connection);
        dataSet = new DataSet(QStringLiteral("qalldd"));
        dataSet->setDatabase(m_db);
        dataSet->setSql(QStringLiteral("select * from tb_ddb order by iid"));
        dataSet->open();
        model = new DataSetModel(dataSet);
    }

    ~OrderFixture()
    {
        delete model;
        delete dataSet;
        m_db = QSqlDatabase();
        Database::close(m_connection);
    }

    OrderFixture(const OrderFixture &) = delete;
    OrderFixture &operator=(const OrderFixture &) = delete;

    // The order grid's money and quantity columns behind two others, as the list shows them.
    static QList<DataGrid::Column> orderColumns()
    {
        QList<DataGrid::Column> columns;
        const QList<QPair<QString, QString>> fields = {
            {"sfdy", "是否已打印"}, {"tbyhm", "买家店铺名称"}, {"ddzt", "订单状态"},
            {"kdfy", "快递费用"},   {"gmsl", "购买数量"},      {"hjje", "售价"}};
        for (const auto &f : fields) {
            DataGrid::Column c;
            c.field = f.first;
            c.title = f.second;
            columns << c;
        }
        return columns;
    }

    QStringList column(const QString &field) const
    {
        QStringList values;
        for (int row = 0; row < dataSet->rowCount(); ++row)
            values << dataSet->value(row, field).toString();
        return values;
    }

    DataSet *dataSet = nullptr;
    DataSetModel *model = nullptr;

private:
    static int &counter()
    {
        static int n = 0;
        return n;
    }
    static void exec(QSqlQuery &q, const char *sql)
    {
        if (!q.exec(QString::fromUtf8(sql)))
            qFatal("%s", qPrintable(q.lastError().text()));
    }

    QString m_connection;
    QSqlDatabase m_db;
};

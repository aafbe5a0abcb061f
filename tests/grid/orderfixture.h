/*
 * Writes order rows to a SQLite file in a given folder, then reads them back through a DataSet
 * that a DataSetModel presents to grids. The constructor fills the file through one connection and
 * closes it, then opens a second connection that lasts as long as the fixture. The destructor
 * deletes the model before its data set and closes the connection last. orderColumns gives the
 * grid's columns, and column reads one field back as strings. Copying is deleted because the
 * fixture deletes the raw pointers it holds.
 */
#pragma once

#include <QString>
#include <QTest>
#include <QVariantList>

#include "connection.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "rawsql.h"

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
    {
        const QString path = folder + QStringLiteral("/orders.mdb");
        {
            // The inner scope ends the writing connection before the reading one opens.
            Connection db = Connection::openOrCreate(path);
            // The table is created each time, so a folder that already holds it fails here and
            // stops the run; kdmc is never filled and stays ''.
            exec(db, "create table tb_ddb (iid INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "tbyhm TEXT COLLATE NOCASE default '', kdfy CURRENCY REAL default 0, "
                     "gmsl INTEGER default 0, hjje CURRENCY REAL default 0, "
                     "sfdy BOOLEAN INTEGER default 0, ddzt TEXT COLLATE NOCASE default '', "
                     "kdmc TEXT COLLATE NOCASE default '')");
            for (const Row &row : rows) {
                const RawSql::Result insert = RawSql::run(
                    db,
                    QStringLiteral("insert into tb_ddb (tbyhm, kdfy, gmsl, hjje, sfdy, ddzt) "
                                   "values (?, ?, ?, ?, ?, ?)"),
                    {row.tbyhm, row.kdfy, row.gmsl, row.hjje, int(row.sfdy), row.ddzt});
                if (!insert.ok)
                    qFatal("insert failed: %s", qPrintable(insert.error));
            }
            db.close();
        }
        m_db = Connection::open(path);
        dataSet = new DataSet(QStringLiteral("qalldd"));
        dataSet->setDatabase(m_db);
        dataSet->setSql(QStringLiteral("select * from tb_ddb order by iid"));
        dataSet->open();
        model = new DataSetModel(dataSet);
    }

    ~OrderFixture()
    {
        // The model goes before the data set it reads from.
        delete model;
        delete dataSet;
        m_db.close();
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
        // One string per row, in data set order, which is iid order.
        for (int row = 0; row < dataSet->rowCount(); ++row)
            values << dataSet->value(row, field).toString();
        return values;
    }

    DataSet *dataSet = nullptr;
    DataSetModel *model = nullptr;

private:
    static void exec(const Connection &db, const char *sql)
    {
        const RawSql::Result result = RawSql::run(db, QString::fromUtf8(sql));
        if (!result.ok)
            qFatal("%s", qPrintable(result.error));
    }

    Connection m_db;
};

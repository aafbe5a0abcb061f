/*
 * Keeps the one order-database connection and hands it to every registered dataset. open() gives
 * the connection to each dataset, close() takes it back from each before closing it, and attach()
 * registers a subsystem's dataset so that it follows the same cycle. The five shared datasets are
 * children of the module; attached ones belong to their owner and leave the list when destroyed.
 */
#include "dbhouse.h"

#include <QStringList>

#include "connection.h"
#include "orderdatabase.h"

Tdbhouse::Tdbhouse(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dbhouse"));

    m_qalldd = makeDataSet(QStringLiteral("qalldd"));
    // The order list may hold millions of rows: it reads only what is shown.
    m_qalldd->setPagedRows(true);
    m_qmxdd = makeDataSet(QStringLiteral("qmxdd"));
    m_ADOQuery2 = makeDataSet(QStringLiteral("ADOQuery2"));
    m_qcpxx = makeDataSet(QStringLiteral("qcpxx"));
    m_qmjxx = makeDataSet(QStringLiteral("qmjxx"));

    // ADOQuery2 gets no data source here.
    m_qalldd_s = makeSource(m_qalldd, this);
    m_qmxdd_s = makeSource(m_qmxdd, this);
    m_qcpxx_s = makeSource(m_qcpxx, this);
    m_qmjxx_s = makeSource(m_qmjxx, this);
}

Tdbhouse::~Tdbhouse()
{
    close();
}

DataSet *Tdbhouse::makeDataSet(const QString &name)
{
    auto *dataSet = new DataSet(name, this);
    dataSet->setObjectName(name);
    m_dataSets << dataSet;
    return dataSet;
}

void Tdbhouse::attach(DataSet *dataSet)
{
    m_dataSets << dataSet;
    // Without this the list would keep a dangling pointer once the owner deletes the dataset.
    connect(dataSet, &QObject::destroyed, this, [this, dataSet] { m_dataSets.removeOne(dataSet); });
    // While the module is closed, the dataset gets the connection at the next open().
    if (m_connection.isOpen())
        dataSet->setDatabase(m_connection);
}

DataSet *Tdbhouse::makeAttached(const QString &name, QObject *owner, const QString &sql)
{
    auto *dataSet = new DataSet(name, owner);
    dataSet->setObjectName(name);
    if (!sql.isEmpty())
        dataSet->setSql(sql);
    attach(dataSet);
    return dataSet;
}

DataSetModel *Tdbhouse::makeSource(DataSet *dataSet, QObject *owner)
{
    auto *model = new DataSetModel(dataSet, owner);
    model->setObjectName(dataSet->name() + QStringLiteral("_s"));
    return model;
}

void Tdbhouse::open(const QString &programFolder)
{
    // When openOrderDatabase throws, the module stays closed and the folder keeps its earlier
    // value.
    close();
    m_connection = openOrderDatabase(programFolder);
    m_programFolder = programFolder;
    for (DataSet *dataSet : std::as_const(m_dataSets))
        dataSet->setDatabase(m_connection);
}

void Tdbhouse::close()
{
    if (!m_connection.isOpen())
        return;
    // Every handle on the connection goes before the connection itself.
    for (DataSet *dataSet : std::as_const(m_dataSets)) {
        dataSet->close();
        dataSet->setDatabase(Connection());
    }
    // Copies held elsewhere (stores, windows) are closed with it.
    m_connection.close();
    m_connection = Connection();
}

void Tdbhouse::reopen()
{
    const QString folder = m_programFolder;
    close();
    open(folder);
}

bool Tdbhouse::isOpen() const
{
    return m_connection.isOpen();
}

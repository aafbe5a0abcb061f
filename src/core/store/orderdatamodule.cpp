/*
 * Holds the one order database connection and hands it to every dataset in m_dataSets: the five
 * shared ones made here and any that subsystems attach. open() closes first, gets a connection
 * from openOrderDatabase and gives it to each listed dataset; close() takes it back from each
 * dataset before closing the connection itself. reopen() uses the folder kept by the last
 * successful open.
 */
#include "orderdatamodule.h"

#include "connection.h"
#include "orderdatabase.h"

OrderDataModule::OrderDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dbhouse"));

    m_orderList = makeDataSet(QStringLiteral("qalldd"), QStringLiteral("订单列表"));
    // The order list may hold millions of rows: it reads only what is shown.
    m_orderList->setPagedRows(true);
    m_orderList->setSortInBackground(true);
    m_mergeGroupRows = makeDataSet(QStringLiteral("qmxdd"), QStringLiteral("合并订单明细"));
    m_pickLists = makeDataSet(QStringLiteral("ADOQuery2"), QStringLiteral("选择列表"));
    m_productRecords = makeDataSet(QStringLiteral("qcpxx"), QStringLiteral("产品信息"));
    m_senderRecords = makeDataSet(QStringLiteral("qmjxx"), QStringLiteral("卖家信息"));

    // Four view models, owned by the module; pickLists gets none here.
    m_orderListSource = makeSource(m_orderList, this);
    m_mergeGroupRowsSource = makeSource(m_mergeGroupRows, this);
    m_productRecordsSource = makeSource(m_productRecords, this);
    m_senderRecordsSource = makeSource(m_senderRecords, this);
}

OrderDataModule::~OrderDataModule()
{
    close();
}

DataSet *OrderDataModule::makeDataSet(const QString &name, const QString &displayName)
{
    auto *dataSet = new DataSet(name, displayName, this);
    dataSet->setObjectName(name);
    m_dataSets << dataSet;
    return dataSet;
}

void OrderDataModule::attach(DataSet *dataSet)
{
    m_dataSets << dataSet;
    // The pointer is only compared, never used, so removal works while the dataset is being
    // destroyed; with this as context, the link is dropped if the module goes first.
    connect(dataSet, &QObject::destroyed, this, [this, dataSet] { m_dataSets.removeOne(dataSet); });
    if (m_connection.isOpen())
        dataSet->setDatabase(m_connection);
}

DataSet *OrderDataModule::makeAttached(const QString &name, const QString &displayName,
                                       QObject *owner, const QString &sql)
{
    // Owned by owner, not the module, so close() closes it but never deletes it.
    auto *dataSet = new DataSet(name, displayName, owner);
    dataSet->setObjectName(name);
    if (!sql.isEmpty())
        dataSet->setSql(sql);
    attach(dataSet);
    return dataSet;
}

DataSetModel *OrderDataModule::makeSource(DataSet *dataSet, QObject *owner)
{
    auto *model = new DataSetModel(dataSet, owner);
    model->setObjectName(dataSet->name() + QStringLiteral("_s"));
    return model;
}

void OrderDataModule::open(const QString &programFolder, const LeftFileCheckRunner &runCheck)
{
    close();
    // If this throws, the module stays closed and m_programFolder keeps the previous folder.
    m_connection = openOrderDatabase(programFolder, runCheck);
    m_programFolder = programFolder;
    for (DataSet *dataSet : std::as_const(m_dataSets))
        dataSet->setDatabase(m_connection);
}

void OrderDataModule::close()
{
    // Calling it while closed does nothing, so the destructor and open() may call it without a
    // test.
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

void OrderDataModule::reopen()
{
    const QString folder = m_programFolder;
    close();
    // Passes no check runner, so openOrderDatabase gets its default one; if the open throws, the
    // module stays closed.
    open(folder);
}

bool OrderDataModule::isOpen() const
{
    return m_connection.isOpen();
}

/*
 * Builds the four data sets of automatic shipping on the data module's connection, plus one
 * DataSetModel over each, all parented to this object so they are deleted with it. Each source is
 * made from a data set that already exists, because the data set members are declared before the
 * source members.
 */
#include "shippingdata.h"

#include "orderdatamodule.h"

ShippingData::ShippingData(OrderDataModule &dataModule, QObject *parent)
    : QObject(parent), m_dataModule(dataModule),
      m_shippingList(dataModule.makeAttached(QStringLiteral("qzzfh"),
                                             QStringLiteral("自动发货订单列表"), this)),
      m_scannedNumbers(dataModule.makeAttached(QStringLiteral("qkdh"),
                                               QStringLiteral("预扫描快递单号列表"), this)),
      m_checkGroup(dataModule.makeAttached(QStringLiteral("qhdcx"),
                                           QStringLiteral("条形码核对的合并订单"), this)),
      m_checkedGoods(
          dataModule.makeAttached(QStringLiteral("qhdh"), QStringLiteral("已核对商品列表"), this)),
      m_shippingListSource(OrderDataModule::makeSource(m_shippingList, this)),
      m_scannedNumbersSource(OrderDataModule::makeSource(m_scannedNumbers, this)),
      m_checkGroupSource(OrderDataModule::makeSource(m_checkGroup, this)),
      m_checkedGoodsSource(OrderDataModule::makeSource(m_checkedGoods, this))
{
}

Connection ShippingData::database() const
{
    return m_dataModule.database();
}

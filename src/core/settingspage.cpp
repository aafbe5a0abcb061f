/*
 * Builds the common-settings page: one group box whose form holds two editable combo boxes with
 * fixed item lists and three check boxes, plus one editable combo box that is created but not
 * shown. Each control gets an objectName. The page only creates the controls; filling them and
 * reading them back is left to whoever uses the accessors.
 */
#include "core/settingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));

    auto *group = new QGroupBox(QStringLiteral("软件常用参数"), this);
    auto *form = new QFormLayout(group);

    m_comboBox9 = new QComboBox(group);
    m_comboBox9->setObjectName(QStringLiteral("ComboBox9"));
    // The box is editable, so its text can be a value other than its two listed items.
    m_comboBox9->setEditable(true);
    m_comboBox9->addItems({QStringLiteral("打印快递单之后"), QStringLiteral("打印发货单之后")});
    form->addRow(QStringLiteral("打印后标注为已打印和更新打印时间"), m_comboBox9);

    // A check box carries its own caption, so it is added as a whole row without a separate label.
    m_cbcs1 = new QCheckBox(QStringLiteral("打印快递时提示同名不同地址的单据"), group);
    m_cbcs1->setObjectName(QStringLiteral("cbcs1"));
    form->addRow(m_cbcs1);

    m_cbcs2 = new QCheckBox(
        QStringLiteral("采集订单采用稳定模式(不钩选则采用快速模式,建议采用稳定模式)"), group);
    m_cbcs2->setObjectName(QStringLiteral("cbcs2"));
    form->addRow(m_cbcs2);

    // Kept for the setting it holds; the box and its label are not shown.
    m_cbkdgs = new QComboBox(group);
    m_cbkdgs->setObjectName(QStringLiteral("cbkdgs"));
    m_cbkdgs->setEditable(true);
    // This box is never put in the form. Hiding it keeps it from appearing as a loose, unplaced
    // child when the group is shown.
    m_cbkdgs->setVisible(false);

    m_cbfhd = new QComboBox(group);
    m_cbfhd->setObjectName(QStringLiteral("cbfhd"));
    m_cbfhd->setEditable(true);
    m_cbfhd->addItems(
        {QStringLiteral("A4多单据有颜色尺码批量打印"), QStringLiteral("A4简明多单据批量打印"),
         QStringLiteral("即打即停总备注单据批量打印"),
         QStringLiteral("即打即停明细备注单据批量打印"), QStringLiteral("三等分高发货单批量打印"),
         QStringLiteral("套餐A4多订单批量打印")});
    form->addRow(QStringLiteral("系统默认打印的发货单样式"), m_cbfhd);

    m_cbdylx = new QCheckBox(QStringLiteral("打印快递后马上打印发货单"), group);
    m_cbdylx->setObjectName(QStringLiteral("cbdylx"));
    form->addRow(m_cbdylx);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // The stretch keeps the group at its natural height at the top of the page.
    layout->addStretch();
}

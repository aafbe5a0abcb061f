#include "settingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "global.h"
#include "handlerguard.h"
#include "printmenuitems.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString title = ProgramTitle::mainProgram();
const QString afterWaybill = QStringLiteral("打印快递单之后");
const QString afterNote = QStringLiteral("打印发货单之后");

} // namespace

SettingsPage::SettingsPage(TGlobal &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("SettingsPage"));

    auto *group = new QGroupBox(QStringLiteral("软件常用参数"), this);
    auto *form = new QFormLayout(group);

    m_comboBox9 = new QComboBox(group);
    m_comboBox9->setObjectName(QStringLiteral("ComboBox9"));
    m_comboBox9->setEditable(true);
    m_comboBox9->addItems({afterWaybill, afterNote});
    form->addRow(QStringLiteral("打印后标注为已打印和更新打印时间"), m_comboBox9);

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
    m_cbkdgs->addItems(PrintMenuItems::batchWaybillCaptions());
    form->addRow(QStringLiteral("系统默认打印的快递公司样式："), m_cbkdgs);
    form->setRowVisible(m_cbkdgs, false);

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

    m_spSkinButton26 = new QPushButton(QStringLiteral("保存设置"), group);
    m_spSkinButton26->setObjectName(QStringLiteral("spSkinButton26"));
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(m_spSkinButton26);
    saveRow->addStretch();
    form->addRow(saveRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    connectGuarded(m_spSkinButton26, &QPushButton::clicked, this,
                   &SettingsPage::spSkinButton26Click);
    connectGuarded(m_cbdylx, &QCheckBox::clicked, this, &SettingsPage::cbdylxClick);
}

void SettingsPage::showSettings()
{
    m_comboBox9->setCurrentText(m_settings.str_updy);
    m_cbcs1->setChecked(m_settings.warnsOfOtherAddress());
    m_cbcs2->setChecked(m_settings.stableCapture());
}

void SettingsPage::spSkinButton26Click()
{
    const QString updy = m_comboBox9->currentText();
    if (updy != afterWaybill && updy != afterNote) {
        Prompter::instance().notice(title, QStringLiteral("输入内容不对,参数没有保存！"));
        return;
    }
    m_settings.str_updy = updy;
    m_settings.setWarnsOfOtherAddress(m_cbcs1->isChecked());
    m_settings.setStableCapture(m_cbcs2->isChecked());

    if (m_cbfhd->currentText().isEmpty()) {
        // What was stored so far stays stored, in the file too.
        m_settings.SaveSettings();
        Prompter::instance().notice(title, QStringLiteral("默认打印发货单样式不能为空！"));
        m_cbfhd->setFocus();
        return;
    }
    m_settings.str_mykd = m_cbkdgs->currentText();
    m_settings.str_myfhd = m_cbfhd->currentText();
    m_settings.setNoteAfterWaybill(m_cbdylx->isChecked());
    m_settings.SaveSettings();
}

void SettingsPage::cbdylxClick()
{
    m_settings.setNoteAfterWaybill(m_cbdylx->isChecked());
    m_settings.SaveSettings();
}

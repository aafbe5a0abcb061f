/*
 * Builds the common-settings page: a group box whose form holds controls made from a table of
 * member, object name, caption and optional click handler, with the save button on a row of its
 * own. showSettings copies the first three stored values into their controls. saveSettings checks
 * the marking moment and the default note before it writes to ProgramSettings and saves. The
 * note-after-waybill check box stores its own setting as soon as it is clicked.
 */
#include "settingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "handlerguard.h"
#include "printmenuitems.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString title = ProgramTitle::mainProgram();
// These are the two accepted marking moments. They fill the marking box, and saveSettings accepts
// no other text.
const QString afterWaybill = QStringLiteral("打印快递单之后");
const QString afterNote = QStringLiteral("打印发货单之后");

} // namespace

SettingsPage::SettingsPage(ProgramSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("SettingsPage"));

    auto *group = new QGroupBox(QStringLiteral("软件常用参数"), this);
    using P = SettingsPage;
    // The row order is the order of the form, and only two rows carry a click handler.
    const MemberControlInfo<P, QComboBox, QCheckBox, QPushButton> controls[] = {
        {&P::m_markPrinted, "ComboBox9", "打印后标注为已打印和更新打印时间"},
        {&P::m_warnOtherAddress, "cbcs1", "打印快递时提示同名不同地址的单据"},
        {&P::m_stableCapture, "cbcs2",
         "采集订单采用稳定模式(不钩选则采用快速模式,建议采用稳定模式)"},
        {&P::m_defaultWaybill, "cbkdgs", "系统默认打印的快递公司样式："},
        {&P::m_defaultNote, "cbfhd", "系统默认打印的发货单样式"},
        {&P::m_noteAfterWaybill, "cbdylx", "打印快递后马上打印发货单", &P::storeNoteAfterWaybill},
        {&P::m_save, "spSkinButton26", "保存设置", &P::saveSettings},
    };
    makeMemberControls(this, controls);
    auto *form = new QFormLayout(group);
    // Combo boxes become editable and get a row labelled with their caption. Check boxes show
    // their own caption, so each takes a whole row. The save button is kept for its own row below.
    for (const auto &row : controls) {
        QWidget *control = memberControl(this, row.id);
        if (auto *box = qobject_cast<QComboBox *>(control)) {
            box->setEditable(true);
            form->addRow(QString::fromUtf8(row.caption), box);
        } else if (control != m_save) {
            form->addRow(control);
        }
    }
    m_markPrinted->addItems({afterWaybill, afterNote});
    // Kept for the setting it holds; the box and its label are not shown.
    m_defaultWaybill->addItems(PrintMenuItems::batchWaybillCaptions());
    form->setRowVisible(m_defaultWaybill, false);
    m_defaultNote->addItems(
        {QStringLiteral("A4多单据有颜色尺码批量打印"), QStringLiteral("A4简明多单据批量打印"),
         QStringLiteral("即打即停总备注单据批量打印"),
         QStringLiteral("即打即停明细备注单据批量打印"), QStringLiteral("三等分高发货单批量打印"),
         QStringLiteral("套餐A4多订单批量打印")});
    // The stretch keeps the save button at its natural width, on the left.
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(m_save);
    saveRow->addStretch();
    form->addRow(saveRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

void SettingsPage::showSettings()
{
    // The box is editable, so a stored text that is not among its items still shows, as typed
    // text.
    m_markPrinted->setCurrentText(m_settings.markPrintedAfter());
    m_warnOtherAddress->setChecked(m_settings.warnsOfOtherAddress());
    m_stableCapture->setChecked(m_settings.stableCapture());
}

void SettingsPage::saveSettings()
{
    const QString updy = m_markPrinted->currentText();
    // Because the box is editable, its text can be anything the user typed, and only the two
    // listed moments pass.
    if (updy != afterWaybill && updy != afterNote) {
        Prompter::instance().notice(title, QStringLiteral("输入内容不对,参数没有保存！"));
        return;
    }
    m_settings.setMarkPrintedAfter(updy);
    m_settings.setWarnsOfOtherAddress(m_warnOtherAddress->isChecked());
    m_settings.setStableCapture(m_stableCapture->isChecked());

    // This check comes after the first three values are set, so those three are saved even when
    // the note style is empty.
    if (m_defaultNote->currentText().isEmpty()) {
        // What was stored so far stays stored, in the file too.
        m_settings.save();
        Prompter::instance().notice(title, QStringLiteral("默认打印发货单样式不能为空！"));
        m_defaultNote->setFocus();
        return;
    }
    // The waybill style, the note style and the check box are stored only once the note style is
    // non-empty.
    m_settings.setDefaultWaybillStyle(m_defaultWaybill->currentText());
    m_settings.setDefaultNoteStyle(m_defaultNote->currentText());
    m_settings.setNoteAfterWaybill(m_noteAfterWaybill->isChecked());
    m_settings.save();
}

void SettingsPage::storeNoteAfterWaybill()
{
    // This is written and saved without the save button, so the check box setting holds even when
    // the rest of the page is never saved.
    m_settings.setNoteAfterWaybill(m_noteAfterWaybill->isChecked());
    m_settings.save();
}

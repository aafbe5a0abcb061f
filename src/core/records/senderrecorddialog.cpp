/*
 * Builds the add-or-edit window for one sender record: eleven line edits in a form in Control
 * order, a hint label, and Save and Cancel buttons, all named and captioned from the controls
 * table. setRecord fills the boxes and keeps the record's iid, and record() reads the boxes back
 * in the same field order. save hands that record to the SenderStore as an insert or as an update
 * of the kept iid, depending on the mode. It then either points the user at the offending box or
 * reports success; in add mode the boxes are cleared for the next record, and in edit mode the
 * window closes with accept.
 */
#include "senderrecorddialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controltable.h"
#include "dbware.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

using Control = SenderRecordDialog::Control;
// Each row is matched to its control by enumerator. The box rows supply the form's row captions,
// so changing a caption here changes the label beside that box. The Save and Cancel rows also
// carry the member their button runs.
const ControlInfo<SenderRecordDialog, Control> controls[] = {
    {Control::Sender, "edit1", "寄件人："},
    {Control::Address, "edit2", "地址："},
    {Control::Phone, "edit3", "电话："},
    {Control::Mobile, "edit4", "手机："},
    {Control::Clerk, "edit5", "经办人："},
    {Control::Postcode, "edit6", "邮政编码："},
    {Control::Company, "edit7", "单位名称："},
    {Control::City, "edit8", "所在城市："},
    {Control::Website, "edit9", "单位网址："},
    {Control::ShopName, "edit10", "淘宝用户名："},
    {Control::Remarks, "edit11", "备注说明："},
    {Control::Hint, "Label12", "提示：回车光标自动往下移动"},
    {Control::Save, "spSkinButton12", "保存", &SenderRecordDialog::save},
    {Control::Cancel, "spSkinButton1", "取消", &SenderRecordDialog::cancel},
};

} // namespace

SenderRecordDialog::SenderRecordDialog(OrderDataModule &dataModule, Mode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_store(dataModule), m_mode(mode)
{
    setObjectName(QStringLiteral("Formbjmjxx"));
    setWindowTitle(QStringLiteral("卖出店铺(发货信息编辑)"));

    auto *boxes = new QFormLayout;
    boxes->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The box enumerators Sender through Remarks come first in Control, so Control(i) for i below
    // boxCount is always a box, and m_boxes[i] is the same pointer that box(Control(i)) returns.
    for (int i = 0; i < boxCount; ++i) {
        const auto control = Control(i);
        m_boxes[i] = named(controls, control, new QLineEdit(this));
        boxes->addRow(controlCaption(controls, control), m_boxes[i]);
    }
    // Chains each box to the one after it: Enter moves focus on, and Tab follows the same order.
    // For example, Enter in Phone (index 2) focuses Mobile (index 3). Remarks, the last box, has
    // no successor, so the loop stops one short of boxCount.
    for (int i = 0; i + 1 < boxCount; ++i) {
        QLineEdit *next = m_boxes[i + 1];
        connect(m_boxes[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
        setTabOrder(m_boxes[i], next);
    }

    auto *hint = makeCaptioned<QLabel>(controls, Control::Hint, this);
    auto *save = makeButton(controls, Control::Save, this);
    auto *cancel = makeButton(controls, Control::Cancel, this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    // The width is fixed at 460, while the height comes from the layout's hint, so adding a box
    // makes the window taller.
    setFixedSize(460, sizeHint().height());
}

void SenderRecordDialog::setRecord(qint64 iid, const SenderRecord &record)
{
    m_iid = iid;
    // This array must list the fields in the boxes' Control order, Sender through Remarks.
    // Swapping two entries would show those fields in each other's boxes, and the braced order in
    // record() must match it.
    const QString values[boxCount] = {record.jjr,   record.jjrdz, record.dh,   record.sjhm,
                                      record.jbr,   record.yzbm,  record.dwmc, record.csmc,
                                      record.strwz, record.tbyhm, record.bzsm};
    for (int i = 0; i < boxCount; ++i)
        m_boxes[i]->setText(values[i]);
}

SenderRecord SenderRecordDialog::record() const
{
    // Builds the SenderRecord in the same field order that setRecord reads, jjr through bzsm, so
    // filling the boxes and reading them back round-trips.
    return {box(Control::Sender)->text(),  box(Control::Address)->text(),
            box(Control::Phone)->text(),   box(Control::Mobile)->text(),
            box(Control::Clerk)->text(),   box(Control::Postcode)->text(),
            box(Control::Company)->text(), box(Control::City)->text(),
            box(Control::Website)->text(), box(Control::ShopName)->text(),
            box(Control::Remarks)->text()};
}

void SenderRecordDialog::save()
{
    const bool adding = m_mode == Mode::Add;
    const SenderRecord values = record();
    // The failure message names the shop when its box is filled; for example, tbyhm "abc" gives
    // 店铺“abc”的发货人信息没有保存。. With an empty shop name the generic sentence is used instead. Add mode
    // inserts, and edit mode updates m_iid, which stays 0 if setRecord was never called.
    const SenderStore::SaveResult result = explainFailure(
        values.tbyhm.isEmpty() ? QStringLiteral("发货人信息没有保存。")
                               : QStringLiteral("店铺“%1”的发货人信息没有保存。").arg(values.tbyhm),
        [&] { return adding ? m_store.insert(values) : m_store.update(m_iid, values); });
    // Both validation outcomes keep the window open, leave the typed values in place and move
    // focus to the box the store objected to.
    switch (result) {
    case SenderStore::SaveResult::CompanyEmpty:
        Prompter::instance().notice(messageTitle, QStringLiteral("单位名称不能为空！"));
        box(Control::Company)->setFocus();
        return;
    case SenderStore::SaveResult::ShopEmpty:
        Prompter::instance().notice(messageTitle, QStringLiteral("淘宝用户名不能为空！"));
        box(Control::ShopName)->setFocus();
        return;
    case SenderStore::SaveResult::Saved:
        break;
    }
    // After an insert, the boxes are cleared and focus returns to Sender, ready for another
    // record. After an update, accept closes the window.
    if (adding) {
        Prompter::instance().notice(messageTitle, QStringLiteral("数据保存成功！"));
        for (QLineEdit *edit : m_boxes)
            edit->clear();
        box(Control::Sender)->setFocus();
    } else {
        Prompter::instance().notice(messageTitle, QStringLiteral("数据修改成功！"));
        accept();
    }
}

void SenderRecordDialog::cancel()
{
    // Closes the window without touching the store; the boxes are not cleared.
    reject();
}

/*
 * Sender list dialog over the data module's sender records: a grid whose edits wait for saving,
 * and buttons made from the control table. open() is the way in: it finds the shop in the box,
 * loads the list, runs the dialog on that shop's row and can refill the box afterwards. Adding,
 * editing and setting the password open child dialogs; deleting and saving go through SenderStore
 * under explainFailure. done() closes the sender records however the dialog ends, so every open()
 * loads the list anew.
 */
#include "senderlistwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controltable.h"
#include "datagrid.h"
#include "dataset.h"
#include "dbware.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "orderdatamodule.h"
#include "prompter.h"
#include "senderrecorddialog.h"
#include "shoppassworddialog.h"

namespace {

using Column = DataGrid::Column;

using Control = SenderListWindow::Control;
// Buttons are made for each entry with a handler, in table order, so this order is the order on
// screen.
const ControlInfo<SenderListWindow, Control> controls[] = {
    {Control::List, "DBGrid1"},
    {Control::Add, "spSkinButton3", "新增卖家店铺", &SenderListWindow::addRecord},
    {Control::Edit, "spSkinButton1", "修改", &SenderListWindow::editCurrent},
    {Control::Delete, "spSkinButton2", "删除", &SenderListWindow::deleteCurrent},
    {Control::Save, "spSkinButton4", "保存", &SenderListWindow::saveListEdits},
    {Control::SetPassword, "spSkinButton6", "设置淘宝登录密码",
     &SenderListWindow::setCurrentPassword},
    {Control::Back, "spSkinButton5", "返回", &SenderListWindow::back},
};

} // namespace

SenderListWindow::SenderListWindow(OrderDataModule &dataModule, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dataModule(dataModule), m_store(dataModule)
{
    setObjectName(QStringLiteral("Formmjxx"));
    setWindowTitle(QStringLiteral("卖家信息设置"));

    // Changes typed into the list wait for "保存" or a row change. The password is no column.
    dataModule.senderRecordsSource()->setPostOnEdit(false);
    m_grid = named(controls, Control::List, new DataGrid(this));
    m_grid->setModel(dataModule.senderRecordsSource());
    m_grid->setColumns({Column::of(QStringLiteral("tbyhm"), QStringLiteral("淘宝店名"), 110),
                        Column::of(QStringLiteral("jjr"), QStringLiteral("寄件人"), 70),
                        Column::of(QStringLiteral("dh"), QStringLiteral("电话"), 100),
                        Column::of(QStringLiteral("jbr"), QStringLiteral("经办人"), 70),
                        Column::of(QStringLiteral("sjhm"), QStringLiteral("手机"), 100),
                        Column::of(QStringLiteral("yzbm"), QStringLiteral("邮政编码"), 70),
                        Column::of(QStringLiteral("dwmc"), QStringLiteral("单位名称"), 120),
                        Column::of(QStringLiteral("jjrdz"), QStringLiteral("寄件人地址"), 200),
                        Column::of(QStringLiteral("csmc"), QStringLiteral("所在城市"), 80),
                        Column::of(QStringLiteral("strwz"), QStringLiteral("网址"), 120),
                        Column::of(QStringLiteral("bzsm"), QStringLiteral("备注"), 120)});

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto &control : controls) {
        if (control.handler)
            buttons->addWidget(makeButton(controls, control.id, this));
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Resized, not fixed, so the user can widen the window for the eleven columns.
    resize(820, 420);
}

void SenderListWindow::open(OrderDataModule &dataModule, QComboBox *shopBox, bool refillShops,
                            QWidget *parent)
{
    SenderStore store(dataModule);
    // Without a box the shop name is empty; a result of 0 is taken as no match.
    const qint64 iid = store.findShop(shopBox ? shopBox->currentText() : QString());
    store.loadList();
    {
        SenderListWindow window(dataModule, parent);
        // Moves the current row to the shop's record; with 0 the list opens where it was loaded.
        if (iid != 0)
            dataModule.senderRecords()->locate(QStringLiteral("iid"), iid);
        window.exec();
    }
    // Refilled only when asked for and when a box exists.
    if (refillShops && shopBox)
        refillShopBox(shopBox, store.shopNames());
}

void SenderListWindow::refillShopBox(QComboBox *box, const QStringList &names)
{
    // Blocked so refilling sends no change signals to the main window.
    const QSignalBlocker blocker(box);
    const QString shown = box->currentText();
    box->clear();
    box->addItems(names);
    // The match ignores case. Example: shown "abc" and a listed "ABC" make "ABC" current, and an
    // editable box then gets "abc" back as its text.
    const int index = box->findText(shown, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
    if (box->isEditable())
        box->setEditText(shown);
}

void SenderListWindow::addRecord()
{
    SenderRecordDialog edit(m_dataModule, SenderRecordDialog::Mode::Add, this);
    edit.exec();
}

void SenderListWindow::editCurrent()
{
    // 0 means there is no current record; nothing is opened.
    const qint64 iid = m_store.currentId();
    if (iid == 0)
        return;
    SenderRecordDialog edit(m_dataModule, SenderRecordDialog::Mode::Edit, this);
    // The record is set before exec(), so the dialog opens filled.
    edit.setRecord(iid, m_store.currentRecord());
    edit.exec();
}

void SenderListWindow::deleteCurrent()
{
    if (m_store.currentId() == 0)
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除当前记录吗？")))
        return;
    explainFailure(QStringLiteral("发货人信息没有删除。"), [this] { m_store.deleteCurrent(); });
}

void SenderListWindow::saveListEdits()
{
    // Writes the edits held back since setPostOnEdit(false).
    explainFailure(QStringLiteral("发货人信息没有保存。"), [this] { m_store.postPending(); });
}

void SenderListWindow::setCurrentPassword()
{
    const qint64 iid = m_store.currentId();
    if (iid == 0)
        return;
    ShopPasswordDialog password(m_dataModule, this);
    // The password dialog gets the shop's name from the record's tbyhm field, together with its
    // iid.
    password.setShop(m_store.currentRecord().tbyhm, iid);
    password.exec();
}

void SenderListWindow::back()
{
    reject();
}

void SenderListWindow::done(int result)
{
    // Runs for every way of ending, accept, reject or Escape, before the base class closes the
    // dialog.
    guarded([this] { m_dataModule.senderRecords()->close(); });
    QDialog::done(result);
}

/*
 * Builds the receiver address editor from a table of controls. It shows one GroupReceiver in its
 * boxes, reads it back, saves it through AddressStore and steps to neighbouring groups. boxValues
 * pairs each line edit with a GroupReceiver member, and both showReceiver and shown walk that
 * list, so a pair added there is filled and read in both directions. The shown group's iid is kept
 * in m_iid, not in a box.
 */
#include "receiveraddressdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "boxvalues.h"
#include "controltable.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

// The title of every notice box this dialog shows.
const QString notice = ProgramTitle::mainProgram();

} // namespace

ReceiverAddressDialog::ReceiverAddressDialog(const Connection &db, const ListFilterTexts &filter,
                                             QWidget *parent)
    : QDialog(parent), m_store(db), m_filter(filter)
{
    setObjectName(QStringLiteral("TFormxgdhxx"));
    setWindowTitle(QStringLiteral("修改收货人地址信息"));

    using D = ReceiverAddressDialog;
    using Control = MemberControlInfo<D, QLineEdit, QComboBox, QPushButton>;
    // In the order Tab goes through them.
    const Control controls[] = {
        {&D::m_receiverName, "edit1", "收货人姓名："},
        {&D::m_phone, "edit2", "电话："},
        {&D::m_mobile, "edit3", "手机："},
        {&D::m_province, "edit4", "收货省份："},
        {&D::m_city, "edit5", "市："},
        {&D::m_district, "edit6", "区："},
        {&D::m_address, "edit7", "收货地址："},
        {&D::m_buyerNote, "edit8", "买家备注："},
        {&D::m_courier, "ComboBox1", "快递名："},
        {&D::m_sellerNote, "edit9", "卖家备注："},
        {&D::m_mergeNumber, "Edit10", "智能序号："},
        {&D::m_previous, "spSkinButton2", "前一订单号", &D::showPrevious},
        {&D::m_next, "spSkinButton1", "后一订单号", &D::showNext},
        {&D::m_save, "spSkinButton3", "保存", &D::save},
        {&D::m_back, "spSkinButton4", "返回"},
    };
    // Table entries that name a handler tie their button to it; "返回" has none and is connected to
    // accept at the end.
    makeMemberControls(this, controls);
    // With autoDefault off, Enter in a box does not press any of these buttons.
    for (QPushButton *button : {m_previous, m_next, m_save, m_back})
        button->setAutoDefault(false);
    // The user may type a courier that is not in the list, but the typed text is never added to
    // the items.
    m_courier->setEditable(true);
    m_courier->setInsertPolicy(QComboBox::NoInsert);
    m_address->setMinimumWidth(360);
    // The notes and the merge number are for display only; shown() still reads their text back.
    for (QLineEdit *box : {m_buyerNote, m_sellerNote, m_mergeNumber})
        box->setReadOnly(true);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    int row = 0;
    // The label rows follow this list, not the Tab table, so the courier row sits before the notes
    // here.
    for (QWidget *box : std::initializer_list<QWidget *>{
             m_receiverName, m_phone, m_mobile, m_province, m_city, m_district, m_address,
             m_courier, m_buyerNote, m_sellerNote, m_mergeNumber}) {
        grid->addWidget(new QLabel(memberCaption(this, controls, box), this), row, 0,
                        Qt::AlignRight);
        grid->addWidget(box, row, 1);
        ++row;
    }
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_previous, m_next, m_save, m_back})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, &QDialog::accept);
}

QList<QPair<QLineEdit *, QString GroupReceiver::*>> ReceiverAddressDialog::boxValues() const
{
    return {{m_receiverName, &GroupReceiver::sfrxm}, {m_phone, &GroupReceiver::dhhm},
            {m_mobile, &GroupReceiver::sjh},         {m_province, &GroupReceiver::sfsf},
            {m_city, &GroupReceiver::sfsq},          {m_district, &GroupReceiver::sfdq},
            {m_address, &GroupReceiver::sfrdz},      {m_buyerNote, &GroupReceiver::bz},
            {m_sellerNote, &GroupReceiver::mfbz}};
}

void ReceiverAddressDialog::setCouriers(const QStringList &couriers)
{
    // The current text is kept across the reload, because clear would drop a typed or shown
    // courier.
    const QString text = m_courier->currentText();
    m_courier->clear();
    m_courier->addItems(couriers);
    m_courier->setEditText(text);
}

void ReceiverAddressDialog::showReceiver(const GroupReceiver &r)
{
    m_iid = r.iid;
    m_mergeNumber->setText(QString::number(r.hbxh));
    for (const auto &[box, value] : boxValues())
        box->setText(r.*value);
    m_courier->setEditText(r.kdmc);
}

GroupReceiver ReceiverAddressDialog::shown() const
{
    GroupReceiver r;
    r.iid = m_iid;
    // toLongLong gives 0 for empty or non-numeric text.
    r.hbxh = m_mergeNumber->text().toLongLong();
    for (const auto &[box, value] : boxValues())
        r.*value = box->text();
    r.kdmc = m_courier->currentText();
    return r;
}

void ReceiverAddressDialog::save()
{
    // Saves whatever the boxes show. The notice appears only after the store returns without
    // throwing.
    m_store.save(shown());
    Prompter::instance().notice(notice, QStringLiteral("修改成功！"));
}

ListRange ReceiverAddressDialog::range() const
{
    ListRange range;
    // The dates are parsed at each step from the filter texts copied at construction, so later
    // edits to the list's boxes do not change where the dialog steps. The caption names the box in
    // a parse error.
    range.from = BoxValues::dateTime(m_filter.dateFrom, QStringLiteral("开始日期："));
    range.to = BoxValues::dateTime(m_filter.dateTo, QStringLiteral("结束日期："));
    range.buyer = m_filter.buyer;
    range.product = m_filter.product;
    return range;
}

void ReceiverAddressDialog::stepTo(bool forward)
{
    // An empty merge number counts as 0, so the first step from a fresh dialog starts from number
    // 0.
    if (m_mergeNumber->text().isEmpty())
        m_mergeNumber->setText(QStringLiteral("0"));
    const qint64 n = m_mergeNumber->text().toLongLong();
    const ListRange r = range();
    const std::optional<GroupReceiver> found =
        forward ? m_store.next(n, r) : m_store.previous(n, r);
    // When there is no group beyond, the boxes are left unchanged and the notice says which end
    // was reached.
    if (!found) {
        Prompter::instance().notice(notice, forward ? QStringLiteral("已到最后一张订单！")
                                                    : QStringLiteral("已到最前一张订单！"));
        return;
    }
    showReceiver(*found);
}

void ReceiverAddressDialog::showNext()
{
    stepTo(true);
}

void ReceiverAddressDialog::showPrevious()
{
    stepTo(false);
}

/*
 * The combined query window: twelve condition boxes, two date pickers and three buttons, built
 * from one control table. Its first showing fills the start values once. 查询 checks the dates, runs
 * CombinedQuery on the module's order list, and accepts the window when rows arrive. An empty
 * result keeps it open with a notice. 重填条件 empties most boxes; 返回 rejects.
 */
#include "combinedquerydialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <span>

#include "clock.h"
#include "combinedquery.h"
#include "controltable.h"
#include "dataset.h"
#include "datebox.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "orderdatamodule.h"
#include "orderlistquery.h"
#include "orderstatisticsstore.h"
#include "programtitles.h"
#include "prompter.h"

namespace {
const QString title = ProgramTitle::mainProgram();
}

CombinedQueryDialog::CombinedQueryDialog(OrderDataModule &dataModule, QWidget *parent)
    : QDialog(parent), m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("TFormzhcx"));
    setWindowTitle(QStringLiteral("综合查询"));

    using D = CombinedQueryDialog;
    using Control = MemberControlInfo<D, QLineEdit, QComboBox, QPushButton>;
    // The ten condition boxes come first in this table; the layout and the tab order both take the
    // first ten entries, so moving a row changes both.
    const Control controls[] = {
        // The condition boxes in the order they are laid out and Tab goes through them.
        {&D::m_receiverName, "edit2", "收货姓名："},
        {&D::m_phone, "edit3", "电话/手机："},
        {&D::m_orderNumber, "edit4", "订单号："},
        {&D::m_province, "ComboBox1", "收货省份："},
        {&D::m_product, "edit5", "产品名称："},
        {&D::m_waybill, "edit6", "快递单号："},
        {&D::m_buyerMessage, "edit7", "买家留言："},
        {&D::m_sellerNote, "edit8", "卖家备注："},
        {&D::m_status, "ComboBox2", "订单状态："},
        {&D::m_buyerShop, "edit9", "买家店铺："},
        // The capture dates and their pickers.
        {&D::m_dateFrom, "edit10", "采集日期从："},
        {&D::m_dateTo, "edit11", "到："},
        {&D::m_fromButton, "BitBtn1", ""},
        {&D::m_toButton, "BitBtn2", ""},
        {&D::m_queryButton, "spSkinButton1", "查询", &D::runQuery},
        {&D::m_clearButton, "spSkinButton3", "重填条件", &D::clearConditions},
        {&D::m_backButton, "spSkinButton2", "返回"},
    };
    // Exactly the first ten entries, from edit2 through edit9.
    const auto conditionBoxes = std::span(controls).first(10);
    const auto caption = [&controls, this](QWidget *control) {
        return new QLabel(memberCaption(this, controls, control));
    };
    makeMemberControls(this, controls);
    // Editable, so the user may type a province or status that is not in the list.
    for (QComboBox *box : {m_province, m_status})
        box->setEditable(true);
    m_status->addItems({QStringLiteral("等待买家付款"), QStringLiteral("买家已付款，等待卖家发货"),
                        QStringLiteral("卖家已发货，等待买家确认"), QStringLiteral("交易成功"),
                        QStringLiteral("交易关闭"), QStringLiteral("退款中的订单"),
                        QStringLiteral("换货中的订单"), QStringLiteral("宝贝已买下，等待付款。")});
    // A day picked into the from box moves the focus to the to box; the to picker has no next
    // control, so the focus stays.
    m_fromPicker = new DateBox(m_dateFrom, m_fromButton, m_dateTo);
    m_toPicker = new DateBox(m_dateTo, m_toButton);

    auto *grid = new QGridLayout;
    int line = 0;
    for (const Control &row : conditionBoxes) {
        QWidget *box = memberControl(this, row.id);
        grid->addWidget(caption(box), line / 2, (line % 2) * 3);
        grid->addWidget(box, line / 2, (line % 2) * 3 + 1, 1, 2);
        ++line;
    }
    // With ten boxes this is (10 + 1) / 2 = 5, the row after rows 0 to 4. Rounding up would also
    // clear a half-filled last row.
    const int dateRow = (line + 1) / 2;
    grid->addWidget(caption(m_dateFrom), dateRow, 0);
    grid->addWidget(m_dateFrom, dateRow, 1);
    grid->addWidget(m_fromButton, dateRow, 2);
    grid->addWidget(caption(m_dateTo), dateRow, 3);
    grid->addWidget(m_dateTo, dateRow, 4);
    grid->addWidget(m_toButton, dateRow, 5);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_queryButton);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_backButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    QWidget *previous = nullptr;
    for (const Control &row : conditionBoxes) {
        QWidget *box = memberControl(this, row.id);
        if (previous)
            QWidget::setTabOrder(previous, box);
        previous = box;
    }
    // previous is the last condition box here, since the loop always runs over ten boxes.
    QWidget::setTabOrder(previous, m_dateFrom);
    QWidget::setTabOrder(m_dateFrom, m_dateTo);

    connect(m_backButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CombinedQueryDialog::open(OrderDataModule &dataModule, QWidget *parent)
{
    // The window lives on the stack: exec blocks until it is accepted or rejected, and the window
    // is destroyed on return.
    CombinedQueryDialog window(dataModule, parent);
    window.exec();
}

void CombinedQueryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing fills the boxes; a later showing keeps what the user typed.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { fillStartValues(); });
}

void CombinedQueryDialog::fillStartValues()
{
    m_status->setCurrentText(QString());
    // The province list is rebuilt from the provinces in the statistics store on each fill.
    m_province->clear();
    m_province->setCurrentText(QString());
    const QDate today = Clock::today();
    // The start range is the 90 days up to today, written as yyyy-MM-dd.
    m_dateFrom->setText(today.addDays(-90).toString(QStringLiteral("yyyy-MM-dd")));
    m_dateTo->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    m_province->addItems(OrderStatisticsStore(m_dataModule.database()).provinces());
    // Adding items to an empty combo box selects the first one. These two calls leave no province
    // chosen, so the query starts unfiltered by province.
    m_province->setCurrentIndex(-1);
    m_province->setCurrentText(QString());
}

CombinedQueryConditions CombinedQueryDialog::conditions() const
{
    CombinedQueryConditions c;
    c.receiverName = m_receiverName->text();
    c.phone = m_phone->text();
    c.orderNumber = m_orderNumber->text();
    c.province = m_province->currentText();
    c.product = m_product->text();
    c.waybill = m_waybill->text();
    c.buyerMessage = m_buyerMessage->text();
    c.sellerNote = m_sellerNote->text();
    c.status = m_status->currentText();
    c.buyerShop = m_buyerShop->text();
    c.dateFrom = m_dateFrom->text();
    c.dateTo = m_dateTo->text();
    return c;
}

void CombinedQueryDialog::runQuery()
{
    // Both filled date boxes are checked before anything runs, so a bad date shows a format notice
    // instead of a failed query. Empty boxes are skipped, since build adds no condition for them.
    for (QLineEdit *box : {m_dateFrom, m_dateTo}) {
        if (box->text().isEmpty())
            continue;
        try {
            OrderListQuery::parseDateText(box->text());
        } catch (const InvalidDateError &) {
            Prompter::instance().notice(title, QStringLiteral("日期格式不对，格式如：2010-01-20"));
            return;
        }
    }
    DataSet *orders = m_dataModule.orderList();
    // While rows of an earlier query are still arriving, a second click does nothing.
    if (orders->waitingForRows())
        return; // the answer of a query before is still to come
    // explainFailure runs the query with this message; whether the callback below is still
    // registered after a failure depends on explainFailure.
    explainFailure(QStringLiteral("综合查询没有做完。"),
                   [&] { CombinedQuery::run(conditions(), *orders); });
    // The hits may still be arriving: whether there are any is told once the first is in,
    // the window answering meanwhile.
    orders->whenRowsKnown(this, [this, orders] {
        // No rows: the window stays open for new conditions.
        if (orders->isEmpty()) {
            Prompter::instance().notice(
                title, QStringLiteral("没有找到您需要的数据，请重新输入查询条件！"));
            return;
        }
        accept();
    });
}

void CombinedQueryDialog::clearConditions()
{
    // The buyer shop and the two dates are not in this list and keep their text.
    for (QLineEdit *box : {m_receiverName, m_phone, m_orderNumber, m_product, m_waybill,
                           m_buyerMessage, m_sellerNote})
        box->clear();
    m_province->setCurrentText(QString());
    m_status->setCurrentText(QString());
    // The focus returns to the first condition box.
    m_receiverName->setFocus();
}

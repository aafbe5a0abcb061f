#include "formzhcx.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "clock.h"
#include "combinedquery.h"
#include "dataset.h"
#include "datebox.h"
#include "dbhouse.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "orderlistquery.h"
#include "orderstatisticsstore.h"
#include "programtitles.h"
#include "prompter.h"

namespace {
const QString title = ProgramTitle::mainProgram();
}

TFormzhcx::TFormzhcx(Tdbhouse &dbhouse, QWidget *parent) : QDialog(parent), m_dbhouse(dbhouse)
{
    setObjectName(QStringLiteral("TFormzhcx"));
    setWindowTitle(QStringLiteral("综合查询"));

    for (int n = 2; n <= 11; ++n) {
        m_edits[n - 2] = new QLineEdit;
        m_edits[n - 2]->setObjectName(QStringLiteral("edit%1").arg(n));
    }
    m_province = new QComboBox;
    m_province->setObjectName(QStringLiteral("ComboBox1"));
    m_province->setEditable(true);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("ComboBox2"));
    m_status->setEditable(true);
    m_status->addItems({QStringLiteral("等待买家付款"), QStringLiteral("买家已付款，等待卖家发货"),
                        QStringLiteral("卖家已发货，等待买家确认"), QStringLiteral("交易成功"),
                        QStringLiteral("交易关闭"), QStringLiteral("退款中的订单"),
                        QStringLiteral("换货中的订单"), QStringLiteral("宝贝已买下，等待付款。")});
    auto *fromButton = new QPushButton;
    fromButton->setObjectName(QStringLiteral("BitBtn1"));
    auto *toButton = new QPushButton;
    toButton->setObjectName(QStringLiteral("BitBtn2"));
    m_from = new DateBox(edit(10), fromButton, edit(11));
    m_to = new DateBox(edit(11), toButton);

    auto *grid = new QGridLayout;
    const struct {
        const char *label;
        QWidget *box;
    } rows[] = {
        {"收货姓名：", edit(2)},    {"电话/手机：", edit(3)}, {"订单号：", edit(4)},
        {"收货省份：", m_province}, {"产品名称：", edit(5)},  {"快递单号：", edit(6)},
        {"买家留言：", edit(7)},    {"卖家备注：", edit(8)},  {"订单状态：", m_status},
        {"买家店铺：", edit(9)},
    };
    int line = 0;
    for (const auto &row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.label)), line / 2, (line % 2) * 3);
        grid->addWidget(row.box, line / 2, (line % 2) * 3 + 1, 1, 2);
        ++line;
    }
    const int dateRow = (line + 1) / 2;
    grid->addWidget(new QLabel(QStringLiteral("采集日期从：")), dateRow, 0);
    grid->addWidget(edit(10), dateRow, 1);
    grid->addWidget(fromButton, dateRow, 2);
    grid->addWidget(new QLabel(QStringLiteral("到：")), dateRow, 3);
    grid->addWidget(edit(11), dateRow, 4);
    grid->addWidget(toButton, dateRow, 5);

    auto *query = new QPushButton(QStringLiteral("查询"));
    query->setObjectName(QStringLiteral("spSkinButton1"));
    auto *refill = new QPushButton(QStringLiteral("重填条件"));
    refill->setObjectName(QStringLiteral("spSkinButton3"));
    auto *back = new QPushButton(QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("spSkinButton2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(query);
    buttons->addWidget(refill);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Tab goes through the boxes in the order they are laid out.
    QWidget *previous = nullptr;
    for (const auto &row : rows) {
        if (previous)
            QWidget::setTabOrder(previous, row.box);
        previous = row.box;
    }
    QWidget::setTabOrder(previous, edit(10));
    QWidget::setTabOrder(edit(10), edit(11));

    connectGuarded(query, &QPushButton::clicked, this, &TFormzhcx::spSkinButton1Click);
    connectGuarded(refill, &QPushButton::clicked, this, &TFormzhcx::spSkinButton3Click);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormzhcx::open(Tdbhouse &dbhouse, QWidget *parent)
{
    TFormzhcx window(dbhouse, parent);
    window.exec();
}

QLineEdit *TFormzhcx::edit(int number) const
{
    return m_edits[number - 2];
}

void TFormzhcx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TFormzhcx::FormShow()
{
    m_status->setCurrentText(QString());
    m_province->clear();
    m_province->setCurrentText(QString());
    const QDate today = Clock::today();
    edit(10)->setText(today.addDays(-90).toString(QStringLiteral("yyyy-MM-dd")));
    edit(11)->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    m_province->addItems(OrderStatisticsStore(m_dbhouse.database()).provinces());
    m_province->setCurrentIndex(-1);
    m_province->setCurrentText(QString());
}

CombinedQueryConditions TFormzhcx::conditions() const
{
    CombinedQueryConditions c;
    c.receiverName = edit(2)->text();
    c.phone = edit(3)->text();
    c.orderNumber = edit(4)->text();
    c.province = m_province->currentText();
    c.product = edit(5)->text();
    c.waybill = edit(6)->text();
    c.buyerMessage = edit(7)->text();
    c.sellerNote = edit(8)->text();
    c.status = m_status->currentText();
    c.buyerShop = edit(9)->text();
    c.dateFrom = edit(10)->text();
    c.dateTo = edit(11)->text();
    return c;
}

void TFormzhcx::spSkinButton1Click()
{
    for (QLineEdit *box : {edit(10), edit(11)}) {
        if (box->text().isEmpty())
            continue;
        try {
            OrderListQuery::parseDateText(box->text());
        } catch (const InvalidDateError &) {
            Prompter::instance().notice(title, QStringLiteral("日期格式不对，格式如：2010-01-20"));
            return;
        }
    }
    DataSet *orders = m_dbhouse.qalldd();
    explainFailure(QStringLiteral("综合查询没有做完。"),
                   [&] { CombinedQuery::run(conditions(), *orders); });
    if (orders->isEmpty()) {
        Prompter::instance().notice(title,
                                    QStringLiteral("没有找到您需要的数据，请重新输入查询条件！"));
        return;
    }
    accept();
}

void TFormzhcx::spSkinButton3Click()
{
    for (int n = 2; n <= 8; ++n)
        edit(n)->clear();
    m_province->setCurrentText(QString());
    m_status->setCurrentText(QString());
    edit(2)->setFocus();
}

#include "formhbxx.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "boxvalues.h"
#include "dataset.h"
#include "dbhouse.h"
#include "handlerguard.h"
#include "helpers.h"
#include "orderliststore.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString notice = ProgramTitle::mainProgram();

// Boxes that take number keys only.
bool isNumberBox(int n)
{
    return n == 2 || n == 3 || n == 4 || n == 5 || n == 13 || n == 14;
}

} // namespace

TFormhbxx::TFormhbxx(Tdbhouse &dbhouse, Mode mode, qint64 groupRowIid, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dbhouse(dbhouse), m_store(dbhouse.database()), m_mode(mode), m_groupRowIid(groupRowIid)
{
    setObjectName(QStringLiteral("TFormhbxx"));
    setWindowTitle(QStringLiteral("产品信息编辑"));
    setFixedSize(360, 584);

    static const char *const captions[] = {"商品名称：", "    数量：", "    单价：", "    折扣：",
                                           "    售价：", "    套餐：", "商品型号：", "    颜色：",
                                           "    尺码：", "    备注：", "卖家备注：", "订单编号：",
                                           "是否屯货：", "快递费用："};
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    for (int i = 0; i < 14; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit%1").arg(i + 1));
        m_edits[i] = edit;
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i, 0);
        grid->addWidget(edit, i, 1);
        edit->installEventFilter(this);
        if (isNumberBox(i + 1))
            NumericKeyFilter::install(edit);
    }
    m_edits[12]->setMaxLength(1);
    m_bitBtn1 = new QPushButton(QStringLiteral(">>>"), this);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_bitBtn1->setVisible(false);
    grid->addWidget(m_bitBtn1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("(0--表示否；1--表示是)"), this), 12, 2);
    m_lkdmc = new QLabel(QStringLiteral("快递名称："), this);
    m_lkdmc->setObjectName(QStringLiteral("lkdmc"));
    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox1->setEditable(true);
    m_comboBox1->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(m_lkdmc, 14, 0);
    grid->addWidget(m_comboBox1, 14, 1);
    grid->setColumnStretch(1, 1);

    auto *hint = new QLabel(QStringLiteral("提示：回车光标自动往下移动,售价包含快递费用,在\n"
                                           "输入快递费用时如果售价没有包含快递费用，则要加上"),
                            this);
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("spSkinButton1"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("spSkinButton2"));
    for (QPushButton *button : {m_save, m_cancel, m_bitBtn1})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint);
    layout->addStretch();
    layout->addLayout(buttons);

    connectGuarded(m_save, &QPushButton::clicked, this, &TFormhbxx::spSkinButton1Click);
    connectGuarded(m_cancel, &QPushButton::clicked, this, &TFormhbxx::spSkinButton2Click);
    connectGuarded(m_bitBtn1, &QPushButton::clicked, this, &TFormhbxx::BitBtn1Click);
}

void TFormhbxx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TFormhbxx::FormShow()
{
    m_comboBox1->clear();
    m_comboBox1->addItems(m_store.couriers());
    if (m_mode == Mode::Add) {
        for (QLineEdit *edit : m_edits)
            edit->clear();
        m_comboBox1->setEditText(QString());
        m_comboBox1->setVisible(false);
        m_lkdmc->setVisible(false);
        return;
    }
    const DataSet &items = *m_dbhouse.qmxdd();
    if (!items.isOpen() || items.isEmpty())
        return;
    m_itemIid = items.integer(QStringLiteral("iid"));
    const auto text = [&items](const char *field) {
        return items.text(QString::fromLatin1(field));
    };
    const char *const fields[] = {"cpmc",   "gmsl", "xsdj", "zzk", "hjje", "tcmc",
                                  "cpxhgg", "ys",   "cm",   "bz",  "mfbz", "ddh"};
    for (int i = 0; i < 12; ++i)
        m_edits[i]->setText(text(fields[i]));
    m_edits[12]->setText(items.boolean(QStringLiteral("sfth")) ? QStringLiteral("1")
                                                               : QStringLiteral("0"));
    m_edits[13]->setText(text("kdfy"));
    m_comboBox1->setEditText(text("kdmc"));
    m_comboBox1->setVisible(true);
    m_lkdmc->setVisible(true);
}

bool TFormhbxx::eventFilter(QObject *watched, QEvent *event)
{
    const int n = int(std::find(std::begin(m_edits), std::end(m_edits), watched) - m_edits) + 1;
    if (n < 1 || n > 14)
        return QDialog::eventFilter(watched, event);
    if (n == 1 && event->type() == QEvent::FocusIn) {
        m_bitBtn1->setVisible(true);
    } else if (n == 1 && event->type() == QEvent::FocusOut) {
        if (QApplication::focusWidget() != m_bitBtn1)
            m_bitBtn1->setVisible(false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (n < 14)
                m_edits[n]->setFocus(Qt::TabFocusReason);
            // Number boxes then pass Enter through their key rule, which beeps.
            if (isNumberBox(n))
                FilterNumericKey(QChar(13));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormhbxx::spSkinButton1Click()
{
    QLineEdit *const *e = m_edits;
    // Defaults first: they stay in the boxes when a check fails.
    if (e[12]->text().isEmpty())
        e[12]->setText(QStringLiteral("0"));
    if (e[13]->text().isEmpty())
        e[13]->setText(QStringLiteral("0"));
    bool isInteger = false;
    e[12]->text().toInt(&isInteger);
    if (!isInteger)
        e[12]->setText(QStringLiteral("0"));
    if (e[12]->text() != QLatin1String("0") && e[12]->text() != QLatin1String("1")) {
        Prompter::instance().notice(notice, QStringLiteral("屯货格式不对！"));
        e[12]->setFocus();
        return;
    }
    if (e[1]->text().isEmpty())
        e[1]->setText(QStringLiteral("1"));
    for (int i : {2, 3, 4}) {
        if (e[i]->text().isEmpty())
            e[i]->setText(QStringLiteral("0"));
    }
    if (e[0]->text().isEmpty()) {
        Prompter::instance().notice(notice, QStringLiteral("商品名称不能为空！"));
        e[0]->setFocus();
        return;
    }
    if (e[11]->text().isEmpty()) {
        Prompter::instance().notice(notice, QStringLiteral("订单号不能为空！"));
        e[11]->setFocus();
        return;
    }

    LineItem item;
    item.cpmc = e[0]->text();
    item.gmsl = BoxValues::number(e[1]->text(), QStringLiteral("数量："));
    item.xsdj = BoxValues::number(e[2]->text(), QStringLiteral("单价："));
    item.zzk = BoxValues::number(e[3]->text(), QStringLiteral("折扣："));
    item.hjje = BoxValues::number(e[4]->text(), QStringLiteral("售价："));
    item.tcmc = e[5]->text();
    item.cpxhgg = e[6]->text();
    item.ys = e[7]->text();
    item.cm = e[8]->text();
    item.bz = e[9]->text();
    item.mfbz = e[10]->text();
    item.ddh = e[11]->text();
    item.sfth = e[12]->text().toInt();
    item.kdfy = BoxValues::number(e[13]->text(), QStringLiteral("快递费用："));
    item.kdmc = m_comboBox1->currentText();

    const std::optional<QVariantMap> group = m_store.groupRow(m_groupRowIid);
    if (!group) {
        Prompter::instance().notice(notice, QStringLiteral("这个合并组的订单已不存在，没有保存！"));
        return;
    }
    if (m_mode == Mode::Add) {
        m_store.insert(*group, item);
    } else {
        if (m_itemIid == 0 || !m_store.itemRow(m_itemIid)) {
            Prompter::instance().notice(notice, QStringLiteral("这条订单已不存在，没有保存！"));
            return;
        }
        m_store.update(m_itemIid, *group, item);
    }
    accept();
    const qint64 mergeNumber = group->value(QStringLiteral("hbxh")).toLongLong();
    OrderListStore::loadGroupItems(*m_dbhouse.qmxdd(), mergeNumber, m_groupRowIid);
}

void TFormhbxx::spSkinButton2Click()
{
    reject();
}

void TFormhbxx::BitBtn1Click()
{
    if (!m_pickProduct)
        return;
    const std::optional<PickedProduct> product = m_pickProduct();
    if (!product) {
        m_edits[0]->setFocus();
        return;
    }
    m_edits[0]->setText(product->name);
    m_edits[6]->setText(product->model);
    m_dbhouse.qcpxx()->close();
    m_edits[1]->setFocus();
}

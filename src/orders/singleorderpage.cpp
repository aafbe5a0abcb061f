#include "singleorderpage.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "amountkeys.h"
#include "boxvalues.h"
#include "brdateform.h"
#include "clock.h"
#include "dataset.h"
#include "dbhouse.h"
#include "formmain.h"
#include "global.h"
#include "handlerguard.h"
#include "orderliststate.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString notice = ProgramTitle::mainProgram();
const QString question = QStringLiteral("询问");

QStringList utf8List(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

QStringList statusItems()
{
    return utf8List({"宝贝已买下，等待付款。", "买家已确认，等待卖家发货", "等待买家付款",
                     "买家已付款，等待卖家发货", "卖家已发货，等待买家确认", "交易成功", "交易关闭",
                     "退款中的订单", "换货中的订单", "屯货"});
}

QStringList colourItems()
{
    return utf8List({"黑色",   "深灰",   "浅灰",   "白色", "紫色",   "红色",   "咖色",   "驼色",
                     "粉色",   "枚粉",   "水粉",   "蓝色", "天蓝色", "宝蓝色", "藏蓝色", "绿色",
                     "深绿色", "浅绿色", "军绿色", "黄色", "米色",   "卡其色", "橘色"});
}

// A named box of the page; the page keeps every one, so that typing in any marks it unsaved.
QLineEdit *makeEdit(const char *name, QWidget *parent, QList<QLineEdit *> &edits)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edits << edit;
    return edit;
}

QComboBox *makeCombo(const char *name, const QStringList &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(30);
    box->addItems(items);
    box->setEditText(QString());
    return box;
}

QPlainTextEdit *makeMemo(const char *name, QWidget *parent, int height)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setTabChangesFocus(true);
    if (height > 0)
        memo->setFixedHeight(height);
    return memo;
}

QPushButton *makeButton(const char *name, const char *caption, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QPushButton *makePickerButton(const char *name, QWidget *parent)
{
    QPushButton *button = makeButton(name, ">>>", parent);
    // As wide as its caption with the skin's padding: a fixed narrow width showed only ">".
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setVisible(false);
    return button;
}

QLabel *caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A box with its ">>>" button beside it.
QWidget *withButton(QWidget *box, QPushButton *button, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box, 1);
    layout->addWidget(button);
    return holder;
}

QString memoText(const QPlainTextEdit *memo)
{
    return memo->toPlainText();
}

} // namespace

SingleOrderPage::SingleOrderPage(TFormmain &window, Tdbhouse &dbhouse, QWidget *parent)
    : QWidget(parent), m_window(window), m_dbhouse(dbhouse),
      m_fresh(new DataSet(QStringLiteral("qcx"), this))
{
    setObjectName(QStringLiteral("SingleOrderPage"));
    m_pickDate = [](QWidget *owner) -> std::optional<QDate> {
        TBrDateForm picker(owner);
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.GetDate();
    };
    build();
    wireKeys();
}

SingleOrderPage::~SingleOrderPage() = default;

SingleOrderStore SingleOrderPage::store() const
{
    // The connection of this moment: the data module opens it again after a backup.
    return SingleOrderStore(m_dbhouse.database());
}

void SingleOrderPage::build()
{
    m_pagecontrol2 = new QTabWidget(this);
    m_pagecontrol2->setObjectName(QStringLiteral("pagecontrol2"));

    auto *shipping = new QWidget(m_pagecontrol2);
    shipping->setObjectName(QStringLiteral("TabSheet1"));
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(buildReceiverBox(), 1);
    boxes->addWidget(buildGoodsBox(), 1);
    auto *hint =
        new QLabel(QStringLiteral("提示：订单信息有修改后，请点击上面的“保存”按钮,输入快递费用后，"
                                  "总售价如果没有包含邮费要加上邮费！"),
                   shipping);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *shippingLayout = new QVBoxLayout(shipping);
    shippingLayout->addLayout(boxes);
    shippingLayout->addWidget(hint);
    shippingLayout->addStretch();
    m_pagecontrol2->addTab(shipping, QStringLiteral("单个订单发货信息"));

    auto *other = new QWidget(m_pagecontrol2);
    other->setObjectName(QStringLiteral("TabSheet2"));
    m_smemo5 = makeMemo("smemo5", other, 0);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(m_smemo5);
    m_pagecontrol2->addTab(other, QStringLiteral("其它说明"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildButtonBar());
    layout->addWidget(m_pagecontrol2, 1);
}

QWidget *SingleOrderPage::buildButtonBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel2"));
    m_cbkd = new QComboBox(bar);
    m_cbkd->setObjectName(QStringLiteral("cbkd"));
    m_cbkd->setEditable(true);
    m_cbkd->setMinimumWidth(140);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("默认快递："), bar));
    layout->addWidget(m_cbkd);
    layout->addSpacing(12);
    const struct {
        const char *name;
        const char *caption;
        void (SingleOrderPage::*handler)();
    } buttons[] = {
        {"CmdButton19", "新增记录", &SingleOrderPage::CmdButton19Click},
        {"spSkinButton2", "复制增加", &SingleOrderPage::spSkinButton2Click},
        {"spSkinButton3", "前一条", &SingleOrderPage::spSkinButton3Click},
        {"spSkinButton5", "后一条", &SingleOrderPage::spSkinButton5Click},
        {"spSkinButton6", "删除", &SingleOrderPage::spSkinButton6Click},
        {"spSkinButton7", "保存", &SingleOrderPage::spSkinButton7Click},
        {"spSkinButton8", "撤销", &SingleOrderPage::CmdButton19Click},
    };
    for (const auto &b : buttons) {
        QPushButton *button = makeButton(b.name, b.caption, bar);
        m_buttons.insert(button->objectName(), button);
        layout->addWidget(button);
        connectGuarded(button, &QPushButton::clicked, this, b.handler);
    }
    layout->addStretch();
    // The default courier is stored at once.
    connect(m_cbkd, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (m_loading || text.isEmpty())
            return;
        m_window.settings().str_dcwl = text;
        m_window.settings().SaveSettings();
    });
    return bar;
}

QWidget *SingleOrderPage::buildReceiverBox()
{
    auto *box = new QGroupBox(QStringLiteral("客户收件详细信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    m_editdd = makeEdit("editdd", box, m_edits);
    m_eedit2 = makeEdit("eedit2", box, m_edits);
    m_bitBtn3 = makePickerButton("BitBtn3", box);
    m_comboBox1 = makeCombo("ComboBox1", {}, box);
    m_eedit3 = makeEdit("eedit3", box, m_edits);
    static const char *const names[] = {"sedit1", "sedit2", "sedit3", "sedit4", "sedit5",
                                        "sedit6", "sedit7", "sedit8", "sedit9", "sedit10"};
    for (int i = 0; i < 10; ++i)
        m_sedits[i] = makeEdit(names[i], box, m_edits);
    m_smemo1 = makeMemo("smemo1", box, 48);
    m_sdate1 = makeEdit("sdate1", box, m_edits);
    m_bitBtn5 = makePickerButton("BitBtn5", box);
    m_sdate2 = makeEdit("sdate2", box, m_edits);
    m_bitBtn6 = makePickerButton("BitBtn6", box);
    m_smemo2 = makeMemo("smemo2", box, 44);
    m_smemo3 = makeMemo("smemo3", box, 44);

    auto *grid = new QGridLayout(box);
    // Tight rows: the red hint under the boxes stays above the bottom edge of a 768-pixel screen.
    grid->setVerticalSpacing(2);
    int row = 0;
    auto line = [&](const char *text, QWidget *widget) {
        grid->addWidget(caption(text, box), row, 0);
        grid->addWidget(widget, row, 1, 1, 5);
        ++row;
    };
    line("订单号：", m_editdd);
    line("付款时间：", withButton(m_eedit2, m_bitBtn3, box));
    line("快递：", m_comboBox1);
    line("快递单号：", m_eedit3);
    line("姓名：", m_sedits[0]);
    line("买家店铺：", m_sedits[1]);
    line("手机：", m_sedits[2]);
    line("电话：", m_sedits[3]);
    line("地址：", m_smemo1);
    grid->addWidget(caption("省：", box), row, 0);
    grid->addWidget(m_sedits[4], row, 1);
    grid->addWidget(caption("市：", box), row, 2);
    grid->addWidget(m_sedits[5], row, 3);
    grid->addWidget(caption("区：", box), row, 4);
    grid->addWidget(m_sedits[6], row, 5);
    ++row;
    line("采集日期：", withButton(m_sdate1, m_bitBtn5, box));
    line("打印日期：", withButton(m_sdate2, m_bitBtn6, box));
    line("买家留言：", m_smemo2);
    line("卖家备注：", m_smemo3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    return box;
}

QWidget *SingleOrderPage::buildGoodsBox()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("Panel3"));
    m_bitBtn4 = makePickerButton("BitBtn4", box);
    m_seditzzk = makeEdit("seditzzk", box, m_edits);
    m_sedithjje = makeEdit("sedithjje", box, m_edits);
    m_comboBox2 = makeCombo("ComboBox2", colourItems(), box);
    m_comboBox3 = makeCombo("ComboBox3", utf8List({"均码", "小码", "中码", "大码", "加大码"}), box);
    m_seditxsdj = makeEdit("seditxsdj", box, m_edits);
    m_seditgmsl = makeEdit("seditgmsl", box, m_edits);
    m_seditkdcb = makeEdit("seditkdcb", box, m_edits);
    m_seditkdfy = makeEdit("seditkdfy", box, m_edits);
    m_comboBox5 = makeCombo("ComboBox5", {}, box);
    m_comboBox6 = makeCombo("ComboBox6", statusItems(), box);
    m_comboBox7 = makeCombo("ComboBox7",
                            utf8List({"未付款", "支付宝", "财付通", "百付宝", "现金支付",
                                      "银行汇款", "支票付款", "分期付款"}),
                            box);
    m_seditcpcb = makeEdit("seditcpcb", box, m_edits);
    m_sEdit11 = makeEdit("sEdit11", box, m_edits);

    auto *amount = new QWidget(box);
    auto *amountLayout = new QHBoxLayout(amount);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(m_sedithjje, 1);
    auto *includes = new QLabel(QStringLiteral("(要包含快递费)"), amount);
    includes->setStyleSheet(QStringLiteral("color: #c00000;"));
    amountLayout->addWidget(includes);

    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    int row = 0;
    auto line = [&](const char *text, QWidget *widget) {
        grid->addWidget(caption(text, box), row, 0);
        grid->addWidget(widget, row, 1);
        ++row;
    };
    line("产品名称：", withButton(m_sedits[7], m_bitBtn4, box));
    line("折扣：", m_seditzzk);
    line("总售价：", amount);
    line("颜色：", m_comboBox2);
    line("尽码：", m_comboBox3);
    line("单价：", m_seditxsdj);
    line("数量：", m_seditgmsl);
    line("规格型号：", m_sedits[8]);
    line("快递成本：", m_seditkdcb);
    line("快递费用：", m_seditkdfy);
    line("业务员：", m_comboBox5);
    line("订单状态：", m_comboBox6);
    line("买家付款方式：", m_comboBox7);
    line("卖出店铺：", m_sedits[9]);
    line("产品成本：", m_seditcpcb);
    line("邮政编码：", m_sEdit11);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return box;
}

QLineEdit *SingleOrderPage::sedit(int n) const
{
    return n >= 1 && n <= 10 ? m_sedits[n - 1] : nullptr;
}

QPushButton *SingleOrderPage::button(const char *name) const
{
    return m_buttons.value(QString::fromLatin1(name));
}

void SingleOrderPage::wireKeys()
{
    // Enter moves the focus on; every other key passes unchanged.
    const struct {
        QWidget *from;
        QWidget *to;
    } moves[] = {
        {m_editdd, m_eedit2},       {m_eedit2, m_comboBox1},    {m_comboBox1, m_eedit3},
        {m_eedit3, m_sedits[0]},    {m_sedits[0], m_sedits[1]}, {m_sedits[1], m_sedits[2]},
        {m_sedits[2], m_sedits[3]}, {m_sedits[3], m_smemo1},    {m_sedits[4], m_sedits[5]},
        {m_sedits[5], m_sedits[6]}, {m_sedits[6], m_sdate1},    {m_sdate1, m_sdate2},
        {m_sdate2, m_smemo2},       {m_sedits[7], m_seditzzk},  {m_comboBox2, m_comboBox3},
        {m_comboBox3, m_seditxsdj}, {m_sedits[8], m_seditkdcb}, {m_comboBox5, m_comboBox6},
        {m_comboBox6, m_comboBox7}, {m_comboBox7, m_sedits[9]}, {m_sedits[9], m_seditcpcb},
    };
    for (const auto &move : moves) {
        m_enterMoves.insert(move.from, move.to);
        move.from->installEventFilter(this);
        if (auto *combo = qobject_cast<QComboBox *>(move.from)) {
            m_enterMoves.insert(combo->lineEdit(), move.to);
            combo->lineEdit()->installEventFilter(this);
        }
    }
    AmountKeys::Controls amounts;
    amounts.seditzzk = m_seditzzk;
    amounts.sedithjje = m_sedithjje;
    amounts.seditxsdj = m_seditxsdj;
    amounts.seditgmsl = m_seditgmsl;
    amounts.seditcpcb = m_seditcpcb;
    amounts.sEdit11 = m_sEdit11;
    amounts.seditkdcb = m_seditkdcb;
    amounts.seditkdfy = m_seditkdfy;
    amounts.ComboBox2 = m_comboBox2;
    amounts.sedit9 = m_sedits[8];
    amounts.ComboBox5 = m_comboBox5;
    AmountKeys::install(amounts);

    wirePickerButton(m_eedit2, m_bitBtn3);
    wirePickerButton(m_sdate1, m_bitBtn5);
    wirePickerButton(m_sdate2, m_bitBtn6);
    wirePickerButton(m_sedits[7], m_bitBtn4);
    connectGuarded(m_bitBtn3, &QPushButton::clicked, this, &SingleOrderPage::BitBtn3Click);
    connectGuarded(m_bitBtn5, &QPushButton::clicked, this, &SingleOrderPage::BitBtn5Click);
    connectGuarded(m_bitBtn6, &QPushButton::clicked, this, &SingleOrderPage::BitBtn6Click);
    connectGuarded(m_bitBtn4, &QPushButton::clicked, this, &SingleOrderPage::BitBtn4Click);

    // Any typing makes the page hold unsaved input.
    for (QLineEdit *edit : std::as_const(m_edits)) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                markDirty();
        });
    }
    for (QPlainTextEdit *memo : {m_smemo1, m_smemo2, m_smemo3, m_smemo5}) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_loading)
                markDirty();
        });
    }
}

void SingleOrderPage::wirePickerButton(QWidget *box, QPushButton *button)
{
    m_pickerOf.insert(box, button);
    box->installEventFilter(this);
}

bool SingleOrderPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (QPushButton *button = m_pickerOf.value(watched))
            button->setVisible(true);
    } else if (event->type() == QEvent::FocusOut) {
        // Hidden unless the focus went to the button itself.
        QPushButton *button = m_pickerOf.value(watched);
        if (button && QApplication::focusWidget() != button)
            button->setVisible(false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_enterMoves.contains(watched)) {
            QWidget *next = m_enterMoves.value(watched);
            if (next->isVisible())
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SingleOrderPage::fillCouriers()
{
    const QStringList couriers = store().couriers();
    const bool keepTyped = m_dirty;
    const QString typedCourier = m_comboBox1->currentText();
    m_loading = true;
    m_cbkd->clear();
    m_cbkd->addItems(couriers);
    m_cbkd->setEditText(m_window.settings().str_dcwl);
    m_comboBox1->clear();
    m_comboBox1->addItems(couriers);
    m_comboBox1->setEditText(keepTyped ? typedCourier : m_window.settings().str_dcwl);
    m_loading = false;
}

void SingleOrderPage::setRowId(qint64 iid)
{
    m_iid = iid;
    m_window.orderListState().setCurrentOrderId(iid);
}

void SingleOrderPage::loadFrom(const DataSet &row)
{
    m_loading = true;
    const auto text = [&row](const char *field) {
        return row.text(QString::fromLatin1(field));
    };
    m_editdd->setText(text("ddh"));
    m_eedit2->setText(text("cjrq"));
    m_comboBox1->setEditText(text("kdmc"));
    m_eedit3->setText(text("kddh"));
    static const char *const seditFields[] = {"sfrxm", "tbyhm", "sjh",  "dhhm",   "sfsf",
                                              "sfsq",  "sfdq",  "cpmc", "cpxhgg", "mcdp"};
    for (int i = 0; i < 10; ++i)
        m_sedits[i]->setText(text(seditFields[i]));
    m_smemo1->setPlainText(text("sfrdz"));
    const QDate captured = row.date(QStringLiteral("sjcjrq"));
    m_sdate1->setText(captured.isValid() ? captured.toString(QStringLiteral("yyyy-MM-dd"))
                                         : QString());
    m_sdate2->setText(text("dysj").isEmpty() ? QString() : text("ddysj"));
    m_smemo2->setPlainText(text("bz"));
    m_smemo3->setPlainText(text("mfbz"));
    m_seditzzk->setText(text("zzk"));
    m_sedithjje->setText(text("hjje"));
    m_comboBox2->setEditText(text("ys"));
    m_comboBox3->setEditText(text("cm"));
    m_seditxsdj->setText(text("xsdj"));
    m_seditgmsl->setText(text("gmsl"));
    m_seditkdcb->setText(text("kdcbfy"));
    m_seditkdfy->setText(text("kdfy"));
    m_comboBox5->setEditText(text("ywy"));
    m_comboBox6->setEditText(text("ddzt"));
    m_comboBox7->setEditText(text("mjfkfs"));
    m_seditcpcb->setText(text("cpcbj"));
    m_sEdit11->setText(text("yzbm"));
    m_smemo5->setPlainText(text("qtsm"));
    m_loading = false;
    setRowId(row.integer(QStringLiteral("iid")));
    m_dirty = false;
}

void SingleOrderPage::clearPage()
{
    m_loading = true;
    for (QLineEdit *edit :
         {m_editdd, m_eedit2, m_eedit3, m_sdate1, m_sdate2, m_seditzzk, m_sedithjje, m_seditxsdj,
          m_seditgmsl, m_seditkdcb, m_seditkdfy, m_seditcpcb, m_sEdit11})
        edit->clear();
    for (QLineEdit *edit : m_sedits)
        edit->clear();
    for (QComboBox *box :
         {m_comboBox1, m_comboBox2, m_comboBox3, m_comboBox5, m_comboBox6, m_comboBox7})
        box->setEditText(QString());
    // The other notes stay: an order saved next takes them.
    for (QPlainTextEdit *memo : {m_smemo1, m_smemo2, m_smemo3})
        memo->clear();
    m_loading = false;
    setRowId(0);
    m_dirty = false;
}

void SingleOrderPage::pageEntered()
{
    fillCouriers();
    DataSet *orders = m_dbhouse.qalldd();
    if (!orders->isOpen() || orders->isEmpty())
        return;
    if (m_dirty && !Prompter::instance().ask(
                       question, QStringLiteral("单个订单页面有未保存的修改，您确定要放弃这些修改，"
                                                "显示列表的当前订单吗？")))
        return;
    m_fresh->setDatabase(m_dbhouse.database());
    SingleOrderStore::readOrder(*m_fresh, orders->integer(QStringLiteral("iid")));
    if (!m_fresh->isEmpty())
        loadFrom(*m_fresh);
    m_fresh->close();
}

OrderInput SingleOrderPage::readInput()
{
    OrderInput o;
    // Empty amounts are stored as 0 and shown so.
    const struct {
        QLineEdit *box;
        const char *caption;
        double *value;
    } amounts[] = {
        {m_seditzzk, "折扣：", &o.zzk},         {m_sedithjje, "总售价：", &o.hjje},
        {m_seditxsdj, "单价：", &o.xsdj},       {m_seditgmsl, "数量：", &o.gmsl},
        {m_seditcpcb, "产品成本：", &o.cpcbj},  {m_seditkdfy, "快递费用：", &o.kdfy},
        {m_seditkdcb, "快递成本：", &o.kdcbfy},
    };
    for (const auto &amount : amounts) {
        if (amount.box->text().isEmpty())
            amount.box->setText(QStringLiteral("0"));
    }
    for (const auto &amount : amounts)
        *amount.value = BoxValues::number(amount.box->text(), QString::fromUtf8(amount.caption));
    o.sjcjrq = BoxValues::date(m_sdate1->text(), QStringLiteral("采集日期："));
    o.dysj = m_sdate2->text();
    if (!o.dysj.isEmpty())
        o.ddysj = BoxValues::dateTime(o.dysj, QStringLiteral("打印日期："));

    o.ddh = m_editdd->text();
    o.cjrq = m_eedit2->text();
    o.kdmc = m_comboBox1->currentText();
    o.kddh = m_eedit3->text();
    o.sfrxm = m_sedits[0]->text();
    o.tbyhm = m_sedits[1]->text();
    o.sjh = m_sedits[2]->text();
    o.dhhm = m_sedits[3]->text();
    o.sfrdz = memoText(m_smemo1);
    o.sfsf = m_sedits[4]->text();
    o.sfsq = m_sedits[5]->text();
    o.sfdq = m_sedits[6]->text();
    o.bz = memoText(m_smemo2);
    o.mfbz = memoText(m_smemo3);
    o.cpmc = m_sedits[7]->text();
    o.cpxhgg = m_sedits[8]->text();
    o.mcdp = m_sedits[9]->text();
    o.ys = m_comboBox2->currentText();
    o.cm = m_comboBox3->currentText();
    o.ywy = m_comboBox5->currentText();
    o.ddzt = m_comboBox6->currentText();
    o.mjfkfs = m_comboBox7->currentText();
    o.yzbm = m_sEdit11->text();
    o.qtsm = memoText(m_smemo5);
    return o;
}

void SingleOrderPage::spSkinButton7Click()
{
    const struct {
        QWidget *box;
        QString text;
        const char *message;
    } required[] = {
        {m_sdate1, m_sdate1->text(), "采集日期不能为空！"},
        {m_comboBox6, m_comboBox6->currentText(), "订单状态不能为空！"},
        {m_sedits[1], m_sedits[1]->text(), "买家店铺不能为空！"},
        {m_sedits[9], m_sedits[9]->text(), "卖出店铺不能为空！"},
        {m_sedits[7], m_sedits[7]->text(), "产品名称不能为空！"},
        {m_editdd, m_editdd->text(), "订单号不能为空！"},
    };
    for (const auto &check : required) {
        if (check.text.isEmpty()) {
            Prompter::instance().notice(notice, QString::fromUtf8(check.message));
            check.box->setFocus();
            return;
        }
    }

    const OrderInput input = readInput();
    if (m_iid != 0 && store().exists(m_iid)) {
        store().update(m_iid, input);
    } else {
        // A new order, or one deleted meanwhile: stored as a new row.
        if (store().numberTaken(input.ddh)) {
            Prompter::instance().notice(notice, QStringLiteral("订单号重复，不能保存！"));
            return;
        }
        const QDate today = Clock::today();
        const qint64 iid = store().insert(input, today);
        // The page shows the stored row, so that a second save updates it.
        m_loading = true;
        m_comboBox6->setEditText(SingleOrderStore::newOrderStatus());
        m_sdate1->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
        m_loading = false;
        setRowId(iid);
    }
    m_dirty = false;

    DataSet *orders = m_dbhouse.qalldd();
    if (orders->isOpen()) {
        orders->reopen();
        if (!orders->locate(QStringLiteral("iid"), m_iid))
            orders->first();
    }
}

void SingleOrderPage::step(bool forward)
{
    DataSet *orders = m_dbhouse.qalldd();
    if (!orders->isOpen() || orders->isEmpty())
        return;
    if (forward)
        orders->next();
    else
        orders->prior();
    loadFrom(*orders);
}

void SingleOrderPage::spSkinButton5Click()
{
    step(true);
}

void SingleOrderPage::spSkinButton3Click()
{
    step(false);
}

void SingleOrderPage::spSkinButton6Click()
{
    DataSet *orders = m_dbhouse.qalldd();
    if (!orders->isOpen() || orders->isEmpty() || m_iid == 0)
        return;
    if (!Prompter::instance().ask(question, QStringLiteral("您确定要删除此条记录吗？")))
        return;
    // The row the page shows, wherever the list stands.
    if (orders->locate(QStringLiteral("iid"), m_iid))
        orders->deleteCurrent();
    else
        store().remove(m_iid);
    clearPage();
}

void SingleOrderPage::CmdButton19Click()
{
    clearPage();
    m_editdd->setFocus();
}

QString SingleOrderPage::newOrderNumber()
{
    return Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

void SingleOrderPage::addOrder()
{
    m_window.showPage(TFormmain::Page::SingleOrder);
    clearPage();
    m_loading = true;
    m_sedits[9]->setText(m_window.cbmcdp()->currentText());
    m_loading = false;
    const QStringList couriers = store().couriers();
    m_loading = true;
    m_cbkd->clear();
    m_cbkd->addItems(couriers);
    m_cbkd->setEditText(m_window.settings().str_dcwl);
    m_comboBox1->clear();
    m_comboBox1->addItems(couriers);
    m_comboBox1->setEditText(QString());
    m_editdd->setText(newOrderNumber());
    m_loading = false;
    m_editdd->setFocus();
}

void SingleOrderPage::copyFromList()
{
    const DataSet &row = *m_dbhouse.qalldd();
    const auto text = [&row](const char *field) {
        return row.text(QString::fromLatin1(field));
    };
    m_loading = true;
    m_editdd->setText(newOrderNumber());
    m_eedit2->setText(text("cjrq"));
    m_comboBox1->setEditText(text("kdmc"));
    m_sedits[0]->setText(text("sfrxm"));
    m_sedits[1]->setText(text("tbyhm"));
    m_sedits[2]->setText(text("sjh"));
    m_sedits[3]->setText(text("dhhm"));
    m_smemo1->setPlainText(text("sfrdz"));
    m_sedits[4]->setText(text("sfsf"));
    m_sedits[5]->setText(text("sfsq"));
    m_sedits[6]->setText(text("sfdq"));
    const QDate captured = row.date(QStringLiteral("sjcjrq"));
    m_sdate1->setText(captured.isValid() ? captured.toString(QStringLiteral("yyyy-MM-dd"))
                                         : QString());
    m_smemo2->setPlainText(text("bz"));
    m_smemo3->setPlainText(text("mfbz"));
    m_comboBox6->setEditText(text("ddzt"));
    m_sedits[9]->setText(text("mcdp"));
    m_sEdit11->setText(text("yzbm"));
    m_loading = false;
}

void SingleOrderPage::spSkinButton2Click()
{
    DataSet *orders = m_dbhouse.qalldd();
    if (!orders->isOpen() || orders->isEmpty()) {
        Prompter::instance().notice(notice, QStringLiteral("请您先选择一条要复制的记录！"));
        return;
    }
    clearPage();
    copyFromList();
    // Nothing is stored until "保存", which inserts.
    m_dirty = true;
    m_editdd->setFocus();
}

void SingleOrderPage::pickDateInto(QLineEdit *box, QPushButton *button, QWidget *next)
{
    std::optional<QDate> picked;
    try {
        if (m_pickDate)
            picked = m_pickDate(&m_window);
    } catch (...) {
        button->setVisible(false);
        throw;
    }
    if (picked) {
        box->setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
        next->setFocus(Qt::OtherFocusReason);
    }
    button->setVisible(false);
}

void SingleOrderPage::BitBtn3Click()
{
    pickDateInto(m_eedit2, m_bitBtn3, m_comboBox1);
}

void SingleOrderPage::BitBtn5Click()
{
    pickDateInto(m_sdate1, m_bitBtn5, m_sdate2);
}

void SingleOrderPage::BitBtn6Click()
{
    pickDateInto(m_sdate2, m_bitBtn6, m_smemo1);
}

void SingleOrderPage::BitBtn4Click()
{
    if (!m_pickProduct)
        return;
    const std::optional<PickedProduct> product = m_pickProduct();
    if (!product)
        return;
    m_sedits[7]->setText(product->name);
    m_sedits[8]->setText(product->model);
    m_dbhouse.qcpxx()->close();
}

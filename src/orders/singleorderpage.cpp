/*
 * Builds and drives the single order page, a form whose boxes map to tb_ddb columns through the
 * fields table and whose buttons map to handlers through the buttons table. That table drives
 * creating the boxes, loading them (showFields), clearing them, reading them (readInput), tracking
 * typing and looking up captions, so adding a box means a table row plus its layout and key
 * wiring. The page sets m_loading around its own fills, so that their textChanged signals neither
 * mark the page dirty nor store the default courier. m_dirty protects typed input from being
 * replaced when the list's current order is shown. save checks the required boxes, updates the
 * stored row or inserts a new one, then reopens the order list on the saved row.
 */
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

#include <memory>
#include <variant>

#include "amountkeys.h"
#include "boxvalues.h"
#include "clock.h"
#include "controltable.h"
#include "dataset.h"
#include "datepickerdialog.h"
#include "handlerguard.h"
#include "listrowsgate.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderliststate.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "usertabwidget.h"

namespace {

const QString notice = ProgramTitle::mainProgram();
const QString question = QStringLiteral("询问");

// Each item is converted from UTF-8 in the given order, so the Chinese list texts come out right
// whatever the execution character set is.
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

// An editable box with NoInsert keeps typed text as its edit text without adding it to the list;
// the edit text starts empty instead of showing the first item.
QComboBox *setUpCombo(QComboBox *box, const QStringList &items)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(30);
    box->addItems(items);
    box->setEditText(QString());
    return box;
}

// Tab leaves a memo instead of inserting a tab character; a height of 0 or less leaves the height
// free, as for the other notes, which fill a tab of their own.
QPlainTextEdit *setUpMemo(QPlainTextEdit *memo, int height)
{
    memo->setTabChangesFocus(true);
    if (height > 0)
        memo->setFixedHeight(height);
    return memo;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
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

// A combo gives its current edit text, so typed text counts the same as a picked item.
QString boxText(const QWidget *box)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    return qobject_cast<const QPlainTextEdit *>(box)->toPlainText();
}

// For a combo only the edit text is set, so its item list is left as it is.
void setBoxText(QWidget *box, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(text);
    else
        qobject_cast<QPlainTextEdit *>(box)->setPlainText(text);
}

// How a box's text stands for its column.
enum class BoxKind {
    Text,         // as stored
    Amount,       // a number; an empty box is stored as 0 and shown so
    CapturedDate, // a whole day, shown "yyyy-MM-dd"
    PrintDate,    // shown only for a printed row (dysj); read into dysj and ddysj
};

} // namespace

// One box of the page: the member holding it, its object name, the label beside it (which
// also names it in a notice about its text), its column of tb_ddb and how the text stands
// for the column.
struct SingleOrderPage::Field {
    using Member = std::variant<QLineEdit * SingleOrderPage::*, QComboBox * SingleOrderPage::*,
                                QPlainTextEdit * SingleOrderPage::*>;
    // This is passed to memberControl with the page to reach the box that the member holds.
    Member id;
    // The object name makeControls gives the box when it creates it.
    const char *objectName;
    // captionOf looks this up by widget for the label beside the box, and readInput passes it
    // along with a bad amount or date.
    const char *caption;
    // The tb_ddb column that showFields reads and that copiedTexts reports.
    const char *column;
    BoxKind kind;
    bool copied; // "复制增加" takes it from the list's current row
    // The OrderInput member that a Text box is read into; it stays null for amount and date rows,
    // which readInput fills another way.
    QString OrderInput::*text = nullptr;
    // The OrderInput member that an Amount box is read into; it is set only on Amount rows.
    double OrderInput::*amount = nullptr;
};

// A single static table, built on the first call and shared by all callers. Its order is the order
// in which boxes are created, loaded, cleared and read.
std::span<const SingleOrderPage::Field> SingleOrderPage::fields()
{
    using P = SingleOrderPage;
    using O = OrderInput;
    constexpr auto Text = BoxKind::Text;
    constexpr auto Amount = BoxKind::Amount;
    // The amounts are read in this order, then the dates: the first bad one is reported.
    static const Field table[] = {
        {&P::m_orderNumber, "editdd", "订单号：", "ddh", Text, false, &O::ddh},
        {&P::m_paidDate, "eedit2", "付款时间：", "cjrq", Text, true, &O::cjrq},
        {&P::m_courier, "ComboBox1", "快递：", "kdmc", Text, true, &O::kdmc},
        {&P::m_waybill, "eedit3", "快递单号：", "kddh", Text, false, &O::kddh},
        {&P::m_receiverName, "sedit1", "姓名：", "sfrxm", Text, true, &O::sfrxm},
        {&P::m_buyerAccount, "sedit2", "买家店铺：", "tbyhm", Text, true, &O::tbyhm},
        {&P::m_mobile, "sedit3", "手机：", "sjh", Text, true, &O::sjh},
        {&P::m_phone, "sedit4", "电话：", "dhhm", Text, true, &O::dhhm},
        {&P::m_address, "smemo1", "地址：", "sfrdz", Text, true, &O::sfrdz},
        {&P::m_province, "sedit5", "省：", "sfsf", Text, true, &O::sfsf},
        {&P::m_city, "sedit6", "市：", "sfsq", Text, true, &O::sfsq},
        {&P::m_district, "sedit7", "区：", "sfdq", Text, true, &O::sfdq},
        {&P::m_capturedDate, "sdate1", "采集日期：", "sjcjrq", BoxKind::CapturedDate, true},
        {&P::m_printDate, "sdate2", "打印日期：", "dysj", BoxKind::PrintDate, false},
        {&P::m_buyerNote, "smemo2", "买家留言：", "bz", Text, true, &O::bz},
        {&P::m_sellerNote, "smemo3", "卖家备注：", "mfbz", Text, true, &O::mfbz},
        {&P::m_product, "sedit8", "产品名称：", "cpmc", Text, false, &O::cpmc},
        {&P::m_discount, "seditzzk", "折扣：", "zzk", Amount, false, nullptr, &O::zzk},
        {&P::m_total, "sedithjje", "总售价：", "hjje", Amount, false, nullptr, &O::hjje},
        {&P::m_colour, "ComboBox2", "颜色：", "ys", Text, false, &O::ys},
        {&P::m_size, "ComboBox3", "尽码：", "cm", Text, false, &O::cm},
        {&P::m_unitPrice, "seditxsdj", "单价：", "xsdj", Amount, false, nullptr, &O::xsdj},
        {&P::m_quantity, "seditgmsl", "数量：", "gmsl", Amount, false, nullptr, &O::gmsl},
        {&P::m_model, "sedit9", "规格型号：", "cpxhgg", Text, false, &O::cpxhgg},
        {&P::m_productCost, "seditcpcb", "产品成本：", "cpcbj", Amount, false, nullptr, &O::cpcbj},
        {&P::m_postage, "seditkdfy", "快递费用：", "kdfy", Amount, false, nullptr, &O::kdfy},
        {&P::m_courierCost, "seditkdcb", "快递成本：", "kdcbfy", Amount, false, nullptr,
         &O::kdcbfy},
        {&P::m_salesperson, "ComboBox5", "业务员：", "ywy", Text, false, &O::ywy},
        {&P::m_status, "ComboBox6", "订单状态：", "ddzt", Text, true, &O::ddzt},
        {&P::m_payment, "ComboBox7", "买家付款方式：", "mjfkfs", Text, false, &O::mjfkfs},
        {&P::m_soldByShop, "sedit10", "卖出店铺：", "mcdp", Text, true, &O::mcdp},
        {&P::m_postcode, "sEdit11", "邮政编码：", "yzbm", Text, true, &O::yzbm},
        {&P::m_otherNotes, "smemo5", "其它说明", "qtsm", Text, false, &O::qtsm},
    };
    return table;
}

// "撤销" runs the same clearForNewRecord as "新增记录", so it empties the page rather than reloading
// stored values.
std::span<const SingleOrderPage::Button> SingleOrderPage::buttons()
{
    using P = SingleOrderPage;
    static const Button table[] = {
        {&P::m_newRecordButton, "CmdButton19", "新增记录", &P::clearForNewRecord},
        {&P::m_copyButton, "spSkinButton2", "复制增加", &P::copyAsNew},
        {&P::m_previousButton, "spSkinButton3", "前一条", &P::showPrevious},
        {&P::m_nextButton, "spSkinButton5", "后一条", &P::showNext},
        {&P::m_deleteButton, "spSkinButton6", "删除", &P::deleteShown},
        {&P::m_saveButton, "spSkinButton7", "保存", &P::save},
        {&P::m_undoButton, "spSkinButton8", "撤销", &P::clearForNewRecord},
        {&P::m_paidDatePicker, "BitBtn3", ">>>", &P::pickPaidDate},
        {&P::m_productPicker, "BitBtn4", ">>>", &P::pickProduct},
        {&P::m_capturedDatePicker, "BitBtn5", ">>>", &P::pickCapturedDate},
        {&P::m_printDatePicker, "BitBtn6", ">>>", &P::pickPrintDate},
    };
    return table;
}

SingleOrderPage::SingleOrderPage(MainWindow &window, OrderDataModule &dataModule, QWidget *parent)
    : QWidget(parent), m_window(window), m_dataModule(dataModule),
      m_fresh(new DataSet(QStringLiteral("qcx"), QStringLiteral("单个订单详细信息"), this))
{
    setObjectName(QStringLiteral("SingleOrderPage"));
    // The date picker runs a modal DatePickerDialog and yields a date only when the dialog is
    // accepted.
    m_pickDate = [](QWidget *owner) -> std::optional<QDate> {
        DatePickerDialog picker(owner);
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.pickedDate();
    };
    // makeControls must come first, because build lays out the controls it creates. keepTabOrder
    // and wireKeys come last, because they need those controls as well as the default courier box
    // and the tabs that build creates.
    makeControls();
    build();
    keepTabOrder();
    wireKeys();
}

SingleOrderPage::~SingleOrderPage() = default;

SingleOrderStore SingleOrderPage::store() const
{
    // The connection of this moment: the data module opens it again after a backup.
    return SingleOrderStore(m_dataModule.database());
}

QWidget *SingleOrderPage::box(const Field &field) const
{
    return memberControl(this, field.id);
}

void SingleOrderPage::makeControls()
{
    // The layouts place them.
    for (const Field &field : fields())
        makeMemberControl(this, this, field.id, field.objectName);
    makeMemberControls(this, buttons());
    for (QPushButton *picker :
         {m_paidDatePicker, m_productPicker, m_capturedDatePicker, m_printDatePicker}) {
        // As wide as its caption with the skin's padding: a fixed narrow width showed only ">".
        picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Picker buttons start hidden; eventFilter shows one while its box has the focus.
        picker->setVisible(false);
    }
    // The two courier lists start empty; fillCouriers and startNewOrder fill them from the store.
    setUpCombo(m_courier, {});
    setUpCombo(m_colour, colourItems());
    setUpCombo(m_size, utf8List({"均码", "小码", "中码", "大码", "加大码"}));
    setUpCombo(m_salesperson, {});
    setUpCombo(m_status, statusItems());
    setUpCombo(m_payment, utf8List({"未付款", "支付宝", "财付通", "百付宝", "现金支付", "银行汇款",
                                    "支票付款", "分期付款"}));
    setUpMemo(m_address, 48);
    setUpMemo(m_buyerNote, 44);
    setUpMemo(m_sellerNote, 44);
    setUpMemo(m_otherNotes, 0);
}

QString SingleOrderPage::captionOf(const QWidget *widget) const
{
    return memberCaption(this, fields(), widget);
}

void SingleOrderPage::build()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pagecontrol2"));

    auto *shipping = new QWidget(m_tabs);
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
    m_tabs->addTab(shipping, QStringLiteral("单个订单发货信息"));

    auto *other = new QWidget(m_tabs);
    other->setObjectName(QStringLiteral("TabSheet2"));
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(m_otherNotes);
    // The second tab is titled with the other notes' caption from the fields table.
    m_tabs->addTab(other, captionOf(m_otherNotes));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildButtonBar());
    layout->addWidget(m_tabs, 1);
}

QWidget *SingleOrderPage::buildButtonBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel2"));
    m_defaultCourier = new QComboBox(bar);
    m_defaultCourier->setObjectName(QStringLiteral("cbkd"));
    m_defaultCourier->setEditable(true);
    m_defaultCourier->setMinimumWidth(140);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("默认快递："), bar));
    layout->addWidget(m_defaultCourier);
    layout->addSpacing(12);
    for (QPushButton *button : {m_newRecordButton, m_copyButton, m_previousButton, m_nextButton,
                                m_deleteButton, m_saveButton, m_undoButton})
        layout->addWidget(button);
    layout->addStretch();
    // The default courier is stored at once.
    connect(m_defaultCourier, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // The callback is skipped while the page fills the box itself and whenever the text is
        // empty, so clearing or refilling the list under m_loading does not overwrite the stored
        // default.
        if (m_loading || text.isEmpty())
            return;
        m_window.settings().setDefaultCourier(text);
        m_window.settings().save();
    });
    return bar;
}

QWidget *SingleOrderPage::buildReceiverBox()
{
    auto *box = new QGroupBox(QStringLiteral("客户收件详细信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);
    // Tight rows: the red hint under the boxes stays above the bottom edge of a 768-pixel screen.
    grid->setVerticalSpacing(2);
    int row = 0;
    // The caption goes in column 0 and the shown widget spans columns 1 to 5. field and shown
    // differ only where a picker button sits beside the box.
    auto line = [&](QWidget *field, QWidget *shown) {
        grid->addWidget(caption(captionOf(field), box), row, 0);
        grid->addWidget(shown, row, 1, 1, 5);
        ++row;
    };
    line(m_orderNumber, m_orderNumber);
    line(m_paidDate, withButton(m_paidDate, m_paidDatePicker, box));
    line(m_courier, m_courier);
    line(m_waybill, m_waybill);
    line(m_receiverName, m_receiverName);
    line(m_buyerAccount, m_buyerAccount);
    line(m_mobile, m_mobile);
    line(m_phone, m_phone);
    line(m_address, m_address);
    // Province, city and district share one row as three caption/box pairs in columns 0 to 5,
    // which is why the single lines span five columns.
    int column = 0;
    for (QLineEdit *part : {m_province, m_city, m_district}) {
        grid->addWidget(caption(captionOf(part), box), row, column++);
        grid->addWidget(part, row, column++);
    }
    ++row;
    line(m_capturedDate, withButton(m_capturedDate, m_capturedDatePicker, box));
    line(m_printDate, withButton(m_printDate, m_printDatePicker, box));
    line(m_buyerNote, m_buyerNote);
    line(m_sellerNote, m_sellerNote);
    // Only the box columns stretch, so the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    return box;
}

QWidget *SingleOrderPage::buildGoodsBox()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("Panel3"));

    // The total box and its red reminder share one holder, while the line still takes its caption
    // from m_total.
    auto *amount = new QWidget(box);
    auto *amountLayout = new QHBoxLayout(amount);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(m_total, 1);
    auto *includes = new QLabel(QStringLiteral("(要包含快递费)"), amount);
    includes->setStyleSheet(QStringLiteral("color: #c00000;"));
    amountLayout->addWidget(includes);

    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    int row = 0;
    auto line = [&](QWidget *field, QWidget *shown) {
        grid->addWidget(caption(captionOf(field), box), row, 0);
        grid->addWidget(shown, row, 1);
        ++row;
    };
    line(m_product, withButton(m_product, m_productPicker, box));
    line(m_discount, m_discount);
    line(m_total, amount);
    for (QWidget *field : std::initializer_list<QWidget *>{
             m_colour, m_size, m_unitPrice, m_quantity, m_model, m_courierCost, m_postage,
             m_salesperson, m_status, m_payment, m_soldByShop, m_productCost, m_postcode})
        line(field, field);
    grid->setColumnStretch(1, 1);
    // The stretch row under the last line keeps the lines packed at the top of the panel.
    grid->setRowStretch(row, 1);
    return box;
}

void SingleOrderPage::keepTabOrder()
{
    // Tab follows the page as it reads, top to bottom and left to right: the button bar, the
    // page's tabs, the receiver boxes down the left, the goods down the right, the other notes.
    // A picker button is a stop while its box has the focus.
    QList<QWidget *> chain;
    chain << m_defaultCourier << m_newRecordButton << m_copyButton << m_previousButton
          << m_nextButton << m_deleteButton << m_saveButton << m_undoButton << m_tabs
          << m_orderNumber << m_paidDate << m_paidDatePicker << m_courier << m_waybill
          << m_receiverName << m_buyerAccount << m_mobile << m_phone << m_address << m_province
          << m_city << m_district << m_capturedDate << m_capturedDatePicker << m_printDate
          << m_printDatePicker << m_buyerNote << m_sellerNote << m_product << m_productPicker
          << m_discount << m_total << m_colour << m_size << m_unitPrice << m_quantity << m_model
          << m_courierCost << m_postage << m_salesperson << m_status << m_payment << m_soldByShop
          << m_productCost << m_postcode << m_otherNotes;
    // setTabOrder links each widget to the one before it, so this list fixes the whole chain in
    // order.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// For example, "spSkinButton7" gives the save button; an unknown name gives nullptr.
QPushButton *SingleOrderPage::button(const char *name) const
{
    for (const Button &b : buttons()) {
        if (qstrcmp(b.objectName, name) == 0)
            return static_cast<QPushButton *>(memberControl(this, b.id));
    }
    return nullptr;
}

void SingleOrderPage::wireKeys()
{
    // Enter moves the focus on; every other key passes unchanged.
    const struct {
        QWidget *from;
        QWidget *to;
    } moves[] = {
        {m_orderNumber, m_paidDate},
        {m_paidDate, m_courier},
        {m_courier, m_waybill},
        {m_waybill, m_receiverName},
        {m_receiverName, m_buyerAccount},
        {m_buyerAccount, m_mobile},
        {m_mobile, m_phone},
        {m_phone, m_address},
        {m_province, m_city},
        {m_city, m_district},
        {m_district, m_capturedDate},
        {m_capturedDate, m_printDate},
        {m_printDate, m_buyerNote},
        {m_product, m_discount},
        {m_colour, m_size},
        {m_size, m_unitPrice},
        {m_model, m_courierCost},
        {m_salesperson, m_status},
        {m_status, m_payment},
        {m_payment, m_soldByShop},
        {m_soldByShop, m_productCost},
    };
    // An editable combo receives key presses in its inner line edit, so that edit is registered
    // and filtered as well.
    for (const auto &move : moves) {
        m_enterMoves.insert(move.from, move.to);
        move.from->installEventFilter(this);
        if (auto *combo = qobject_cast<QComboBox *>(move.from)) {
            m_enterMoves.insert(combo->lineEdit(), move.to);
            combo->lineEdit()->installEventFilter(this);
        }
    }
    AmountKeys::Controls amounts;
    amounts.discount = m_discount;
    amounts.total = m_total;
    amounts.unitPrice = m_unitPrice;
    amounts.quantity = m_quantity;
    amounts.productCost = m_productCost;
    amounts.postcode = m_postcode;
    amounts.courierCost = m_courierCost;
    amounts.postage = m_postage;
    amounts.colour = m_colour;
    amounts.model = m_model;
    amounts.salesperson = m_salesperson;
    AmountKeys::install(amounts);

    // These four calls bind each picker button to its box, which eventFilter uses to show and hide
    // the button as the focus moves.
    wirePickerButton(m_paidDate, m_paidDatePicker);
    wirePickerButton(m_capturedDate, m_capturedDatePicker);
    wirePickerButton(m_printDate, m_printDatePicker);
    wirePickerButton(m_product, m_productPicker);

    // Typing in a box or a memo makes the page hold unsaved input.
    const auto typed = [this] {
        if (!m_loading)
            markDirty();
    };
    // Only line edits and memos are connected here; combo boxes are not, so typing or picking in a
    // combo does not mark the page dirty through this path.
    for (const Field &field : fields()) {
        QWidget *widget = box(field);
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            connect(edit, &QLineEdit::textChanged, this, typed);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            connect(memo, &QPlainTextEdit::textChanged, this, typed);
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
        // Enter on a mapped box is consumed even when the target is hidden, so it never reaches
        // that box; the focus moves only to a visible target and otherwise stays put.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_enterMoves.contains(watched)) {
            QWidget *next = m_enterMoves.value(watched);
            if (next->isVisible())
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // Every other event, including Enter on an unmapped box, goes to the base implementation, and
    // its answer is returned.
    return QWidget::eventFilter(watched, event);
}

void SingleOrderPage::fillCouriers()
{
    // The couriers are read before any box is touched; a dirty page keeps the courier the user
    // typed, while a clean page shows the stored default courier.
    const QStringList couriers = store().couriers();
    const bool keepTyped = m_dirty;
    const QString typedCourier = m_courier->currentText();
    // m_loading stops clear() and setEditText from triggering the default-courier store with an
    // empty or reloaded text.
    m_loading = true;
    m_defaultCourier->clear();
    m_defaultCourier->addItems(couriers);
    m_defaultCourier->setEditText(m_window.settings().defaultCourier());
    m_courier->clear();
    m_courier->addItems(couriers);
    m_courier->setEditText(keepTyped ? typedCourier : m_window.settings().defaultCourier());
    m_loading = false;
}

// Keeps the shown order's id in step with the shared list state's current order; 0 means no stored
// row is shown.
void SingleOrderPage::setRowId(qint64 iid)
{
    m_iid = iid;
    m_window.orderListState().setCurrentOrderId(iid);
}

void SingleOrderPage::showFields(const DataSet &row, bool copiedOnly)
{
    m_loading = true;
    for (const Field &field : fields()) {
        // With copiedOnly set, rows not marked copied are skipped and keep their current text.
        if (copiedOnly && !field.copied)
            continue;
        const QString column = QString::fromLatin1(field.column);
        QString text = row.text(column);
        // A captured date shows only its day as yyyy-MM-dd; an invalid date shows as an empty box.
        if (field.kind == BoxKind::CapturedDate) {
            const QDate day = row.date(column);
            text = day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        } else if (field.kind == BoxKind::PrintDate && !text.isEmpty()) {
            text = row.text(QStringLiteral("ddysj"));
        }
        setBoxText(box(field), text);
    }
    m_loading = false;
}

void SingleOrderPage::loadFrom(const DataSet &row)
{
    // Fields come first, then the id, and m_dirty is cleared last, so a freshly loaded row counts
    // as unchanged.
    showFields(row, false);
    setRowId(row.integer(QStringLiteral("iid")));
    m_dirty = false;
}

void SingleOrderPage::clearPage()
{
    m_loading = true;
    for (const Field &field : fields()) {
        // The other notes stay: an order saved next takes them.
        if (box(field) != m_otherNotes)
            setBoxText(box(field), QString());
    }
    m_loading = false;
    // With the id at 0, the next save inserts a new row.
    setRowId(0);
    m_dirty = false;
}

void SingleOrderPage::pageEntered()
{
    fillCouriers();
    DataSet *orders = m_dataModule.orderList();
    if (!orders->isOpen())
        return;
    // A list still arriving tells its current order from the event loop, once it is in.
    auto later = std::make_shared<bool>(false);
    // If the gate runs the callback at once, later is still false and the page check is skipped. A
    // callback run afterwards sees true and first checks that the single order page is still the
    // one shown.
    ListRowsGate::run(*orders, this, [this, later] {
        // Left meanwhile: the next entry reads it.
        if (*later &&
            m_window.pages()->currentWidget() != m_window.page(MainWindow::Page::SingleOrder))
            return;
        showListCurrent();
    });
    *later = true;
}

void SingleOrderPage::showListCurrent()
{
    DataSet *orders = m_dataModule.orderList();
    if (!orders->isOpen() || orders->isEmpty())
        return;
    // Unsaved input is dropped only if the user agrees; refusing leaves the page exactly as it
    // was.
    if (m_dirty && !Prompter::instance().ask(
                       question, QStringLiteral("单个订单页面有未保存的修改，您确定要放弃这些修改，"
                                                "显示列表的当前订单吗？")))
        return;
    // m_fresh is pointed at the data module's current connection each time, since that connection
    // can change.
    m_fresh->setDatabase(m_dataModule.database());
    // The order with the list's current iid is read fresh instead of being taken from the list
    // row. If no row comes back, the page stays unchanged, and m_fresh is closed either way.
    SingleOrderStore::readOrder(*m_fresh, orders->integer(QStringLiteral("iid")));
    if (!m_fresh->isEmpty())
        loadFrom(*m_fresh);
    m_fresh->close();
}

OrderInput SingleOrderPage::readInput()
{
    OrderInput o;
    // Empty amounts are stored as 0 and shown so; then the first bad amount is reported, and
    // only then a bad date.
    for (const Field &field : fields()) {
        if (field.kind == BoxKind::Amount && boxText(box(field)).isEmpty())
            setBoxText(box(field), QStringLiteral("0"));
    }
    for (const Field &field : fields()) {
        // Amounts are read in table order, so with both 折扣 and 单价 bad, 折扣 is the one reported.
        if (field.kind == BoxKind::Amount)
            o.*field.amount =
                BoxValues::number(boxText(box(field)), QString::fromUtf8(field.caption));
    }
    for (const Field &field : fields()) {
        const QString text = boxText(box(field));
        switch (field.kind) {
        case BoxKind::Text:
            o.*field.text = text;
            break;
        case BoxKind::Amount:
            break;
        case BoxKind::CapturedDate:
            o.sjcjrq = BoxValues::date(text, QString::fromUtf8(field.caption));
            break;
        // dysj keeps the text as typed; ddysj is parsed only from non-empty text, so an unprinted
        // order leaves it at its default.
        case BoxKind::PrintDate:
            o.dysj = text;
            if (!text.isEmpty())
                o.ddysj = BoxValues::dateTime(text, QString::fromUtf8(field.caption));
            break;
        }
    }
    return o;
}

void SingleOrderPage::save()
{
    const struct {
        QWidget *box;
        const char *message;
    } required[] = {
        {m_capturedDate, "采集日期不能为空！"}, {m_status, "订单状态不能为空！"},
        {m_buyerAccount, "买家店铺不能为空！"}, {m_soldByShop, "卖出店铺不能为空！"},
        {m_product, "产品名称不能为空！"},      {m_orderNumber, "订单号不能为空！"},
    };
    // The required boxes are checked in this order, and the first empty one stops the save and
    // takes the focus. For example, with both the captured date and the product empty, only the
    // captured date is reported.
    for (const auto &check : required) {
        if (boxText(check.box).isEmpty()) {
            Prompter::instance().notice(notice, QString::fromUtf8(check.message));
            check.box->setFocus();
            return;
        }
    }

    const OrderInput input = readInput();
    // An update happens only when the page has an id and the store still has that row.
    if (m_iid != 0 && store().exists(m_iid)) {
        store().update(m_iid, input);
    } else {
        // A new order, or one deleted meanwhile: stored as a new row.
        if (store().numberTaken(input.ddh)) {
            Prompter::instance().notice(notice, QStringLiteral("订单号重复，不能保存！"));
            return;
        }
        // Today's date is read once, so the inserted row and the captured-date box get the same
        // day.
        const QDate today = Clock::today();
        const qint64 iid = store().insert(input, today);
        // The page shows the stored row, so that a second save updates it.
        m_loading = true;
        m_status->setEditText(SingleOrderStore::newOrderStatus());
        m_capturedDate->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
        m_loading = false;
        setRowId(iid);
    }
    m_dirty = false;

    // An open list is reopened to pick up the change and moved to the saved row; if that row is
    // not in the list, the list goes to its first row.
    DataSet *orders = m_dataModule.orderList();
    if (orders->isOpen()) {
        orders->reopen();
        if (!orders->locate(QStringLiteral("iid"), m_iid))
            orders->first();
    }
}

void SingleOrderPage::step(bool forward)
{
    DataSet *orders = m_dataModule.orderList();
    if (!orders->isOpen() || orders->isEmpty())
        return;
    if (forward)
        orders->next();
    else
        orders->prior();
    // The page is loaded from the list row itself, wherever next or prior left the cursor.
    loadFrom(*orders);
}

void SingleOrderPage::showNext()
{
    step(true);
}

void SingleOrderPage::showPrevious()
{
    step(false);
}

void SingleOrderPage::deleteShown()
{
    DataSet *orders = m_dataModule.orderList();
    // A delete needs an open, non-empty list and a stored row on the page, meaning m_iid is not 0.
    if (!orders->isOpen() || orders->isEmpty() || m_iid == 0)
        return;
    if (!Prompter::instance().ask(question, QStringLiteral("您确定要删除此条记录吗？")))
        return;
    // The row the page shows, wherever the list stands.
    if (orders->locate(QStringLiteral("iid"), m_iid))
        orders->deleteCurrent();
    else
        store().remove(m_iid);
    // The page is emptied and its id reset on either path.
    clearPage();
}

void SingleOrderPage::clearForNewRecord()
{
    clearPage();
    m_orderNumber->setFocus();
}

QString SingleOrderPage::newOrderNumber()
{
    // The current time to the second as 14 digits; two numbers made within the same second are
    // equal.
    return Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

void SingleOrderPage::startNewOrder()
{
    m_window.showPage(MainWindow::Page::SingleOrder);
    clearPage();
    m_loading = true;
    // The selling shop comes from the main window's shop box, and m_loading keeps this fill from
    // marking the page dirty.
    m_soldByShop->setText(m_window.sellingShopBox()->currentText());
    m_loading = false;
    const QStringList couriers = store().couriers();
    m_loading = true;
    m_defaultCourier->clear();
    m_defaultCourier->addItems(couriers);
    m_defaultCourier->setEditText(m_window.settings().defaultCourier());
    m_courier->clear();
    m_courier->addItems(couriers);
    // Unlike fillCouriers, the courier box here starts empty instead of showing the default
    // courier.
    m_courier->setEditText(QString());
    m_orderNumber->setText(newOrderNumber());
    m_loading = false;
    m_orderNumber->setFocus();
}

void SingleOrderPage::copyFromList()
{
    // Only rows marked copied are taken from the list's current row, and the copy then gets a
    // fresh order number.
    showFields(*m_dataModule.orderList(), true);
    m_loading = true;
    m_orderNumber->setText(newOrderNumber());
    m_loading = false;
}

QList<QPair<QString, QString>> SingleOrderPage::copiedTexts() const
{
    QList<QPair<QString, QString>> texts;
    for (const Field &field : fields()) {
        // Only Text boxes are included, meaning the copied ones plus the order number; dates and
        // amounts are left out.
        if (field.kind == BoxKind::Text && (field.copied || box(field) == m_orderNumber))
            texts.append({QString::fromLatin1(field.column), boxText(box(field))});
    }
    return texts;
}

void SingleOrderPage::copyAsNew()
{
    DataSet *orders = m_dataModule.orderList();
    if (!orders->isOpen() || orders->isEmpty()) {
        Prompter::instance().notice(notice, QStringLiteral("请您先选择一条要复制的记录！"));
        return;
    }
    // Clearing first empties the boxes that are not copied and sets the id to 0.
    clearPage();
    copyFromList();
    // Nothing is stored until "保存", which inserts.
    m_dirty = true;
    m_orderNumber->setFocus();
}

void SingleOrderPage::pickDateInto(QLineEdit *box, QPushButton *button, QWidget *next)
{
    std::optional<QDate> picked;
    // If the picker throws, the button is hidden before the exception goes on, just as it is after
    // a normal return.
    try {
        if (m_pickDate)
            picked = m_pickDate(&m_window);
    } catch (...) {
        button->setVisible(false);
        throw;
    }
    // A cancelled pick changes nothing. A picked day is written as yyyy-MM-dd, which marks the
    // page dirty through textChanged, and the focus moves on to next.
    if (picked) {
        box->setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
        next->setFocus(Qt::OtherFocusReason);
    }
    button->setVisible(false);
}

void SingleOrderPage::pickPaidDate()
{
    pickDateInto(m_paidDate, m_paidDatePicker, m_courier);
}

void SingleOrderPage::pickCapturedDate()
{
    pickDateInto(m_capturedDate, m_capturedDatePicker, m_printDate);
}

void SingleOrderPage::pickPrintDate()
{
    pickDateInto(m_printDate, m_printDatePicker, m_address);
}

void SingleOrderPage::pickProduct()
{
    // With no picker installed, the button does nothing, and a cancelled pick leaves the boxes as
    // they are.
    if (!m_pickProduct)
        return;
    const std::optional<PickedProduct> product = m_pickProduct();
    if (!product)
        return;
    // The picked product fills both the product name and the model; afterwards the data module's
    // product records are closed.
    m_product->setText(product->name);
    m_model->setText(product->model);
    m_dataModule.productRecords()->close();
}

/*
 * Builds the two modal dialogs that ask for waybill numbers during a waybill job: one takes a
 * single number, the other a start number and an increment for a run. Each control takes its
 * object name, caption and click handler from a table below. Showing a dialog resets its result,
 * and only confirm sets it after every check passes, so callers read numberEntered or continuous
 * after exec. Only the two buttons close a dialog.
 */
#include "waybillnumberdialogs.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

#include "controltable.h"
#include "gbkcodec.h"
#include "helpers.h"
#include "programtitles.h"
#include "prompter.h"
#include "waybillnumbers.h"

namespace {

const QString hintText = QStringLiteral("提示：快递单号，可用扫描枪扫描！");

using SingleControl = SingleWaybillNumberDialog::Control;
// Confirm and NoNumber name the member a click calls. The Hint entry has no caption because
// makeHint supplies its text.
const ControlInfo<SingleWaybillNumberDialog, SingleControl> singleControls[] = {
    {SingleControl::NumberLabel, "Label1", "请填写快递单号："},
    {SingleControl::Number, "Edit1"},
    {SingleControl::Confirm, "BitBtn1", "确定", &SingleWaybillNumberDialog::confirm},
    {SingleControl::NoNumber, "BitBtn2", "不填快递单号",
     &SingleWaybillNumberDialog::printWithoutNumber},
    {SingleControl::Hint, "Label2"},
};

using RunControl = WaybillNumberRunDialog::Control;
const ControlInfo<WaybillNumberRunDialog, RunControl> runControls[] = {
    {RunControl::StartLabel, "Label1", "请填写开始快递单号："},
    {RunControl::Start, "Edit1"},
    {RunControl::IncrementLabel, "Label3", "增量为："},
    {RunControl::Increment, "Edit2"},
    {RunControl::Confirm, "BitBtn1", "确定", &WaybillNumberRunDialog::confirm},
    {RunControl::NoNumber, "BitBtn2", "不填快递单号", &WaybillNumberRunDialog::printWithoutNumbers},
    {RunControl::Hint, "Label2"},
};

// A button of a table that Enter never presses, clicks going straight to the handler its entry
// names.
template <typename Window, typename Id, std::size_t N>
QPushButton *makeTableButton(const ControlInfo<Window, Id> (&table)[N], Id id, Window *window)
{
    auto *button = makeCaptioned<QPushButton>(table, id, window);
    // Neither auto-default nor default, so the Enter that ends a scanned number can never press 确定
    // or 不填快递单号.
    button->setAutoDefault(false);
    button->setDefault(false);
    connectClickDirect(table, id, button, window);
    return button;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint leaves the title bar without a close button.
WaybillNumberDialog::WaybillNumberDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
}

void WaybillNumberDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape and Enter are accepted and dropped here, so QDialog never rejects on Escape or
    // presses a default button on Enter.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void WaybillNumberDialog::refuse(const QString &message, QLineEdit *field)
{
    Prompter::instance().notice(ProgramTitle::mainProgram(), message);
    field->setFocus();
}

QLabel *WaybillNumberDialog::makeHint(const QString &name)
{
    auto *hint = new QLabel(hintText, this);
    hint->setObjectName(name);
    hint->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    return hint;
}

int WaybillNumberDialog::byteLength(const QString &text)
{
    // Counts GBK bytes, so a CJK character counts two and an ASCII character one: "12345" is 5
    // bytes.
    return int(Gbk::encode(text).size());
}

SingleWaybillNumberDialog::SingleWaybillNumberDialog(QWidget *parent) : WaybillNumberDialog(parent)
{
    setObjectName(QStringLiteral("TFormdgts"));
    setWindowTitle(QStringLiteral("单个快递单填写"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    QLabel *label = makeCaptioned<QLabel>(singleControls, SingleControl::NumberLabel, this);
    m_numberBox = named(singleControls, SingleControl::Number, new QLineEdit(this));
    m_numberBox->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(m_numberBox);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeTableButton(singleControls, SingleControl::Confirm, this));
    buttons->addWidget(makeTableButton(singleControls, SingleControl::NoNumber, this));
    layout->addLayout(buttons);
    layout->addWidget(makeHint(controlName(singleControls, SingleControl::Hint)));
    // Fixed at the laid-out size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void SingleWaybillNumberDialog::showEvent(QShowEvent *event)
{
    // Every showing starts blank with no result, so an earlier job's number is never reported
    // again.
    m_numberBox->clear();
    m_entered = false;
    m_number.clear();
    // Centred on the primary screen's available area; with no primary screen, the dialog stays
    // where Qt places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    WaybillNumberDialog::showEvent(event);
    // Focus is set after the base show, so scanned input lands in the number field.
    m_numberBox->setFocus();
}

void SingleWaybillNumberDialog::confirm()
{
    const QString number = m_numberBox->text();
    if (number.isEmpty())
        return refuse(QStringLiteral("快递单号不能为空！"), m_numberBox);
    // Four bytes or fewer are refused: "1234" fails and "12345" passes.
    if (byteLength(number) <= 4)
        return refuse(QStringLiteral("快递单号长度不够！"), m_numberBox);
    m_entered = true;
    m_number = number;
    done(QDialog::Accepted);
}

void SingleWaybillNumberDialog::printWithoutNumber()
{
    m_entered = false;
    done(QDialog::Rejected);
}

WaybillNumberRunDialog::WaybillNumberRunDialog(QWidget *parent) : WaybillNumberDialog(parent)
{
    setObjectName(QStringLiteral("TFormlxts"));
    setWindowTitle(QStringLiteral("连续快递单填写"));
    auto *layout = new QGridLayout(this);
    QLabel *startLabel = makeCaptioned<QLabel>(runControls, RunControl::StartLabel, this);
    m_startBox = named(runControls, RunControl::Start, new QLineEdit(this));
    m_startBox->setMinimumWidth(220);
    QLabel *incrementLabel = makeCaptioned<QLabel>(runControls, RunControl::IncrementLabel, this);
    m_incrementBox =
        named(runControls, RunControl::Increment, new QLineEdit(QStringLiteral("1"), this));
    // Nine digits stay below quint32's maximum, so toUInt cannot overflow on anything the box
    // accepts.
    m_incrementBox->setMaxLength(9);
    m_incrementBox->setFixedWidth(60);
    // Pasted text is held to digits too; typed keys are checked in eventFilter (with a beep).
    m_incrementBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_incrementBox));
    m_incrementBox->installEventFilter(this);
    layout->addWidget(startLabel, 0, 0);
    layout->addWidget(m_startBox, 0, 1, 1, 3);
    layout->addWidget(incrementLabel, 1, 0);
    layout->addWidget(m_incrementBox, 1, 1, Qt::AlignLeft);
    layout->addWidget(makeTableButton(runControls, RunControl::Confirm, this), 2, 2);
    layout->addWidget(makeTableButton(runControls, RunControl::NoNumber, this), 2, 3);
    layout->addWidget(makeHint(controlName(runControls, RunControl::Hint)), 3, 0, 1, 4);
    setFixedSize(sizeHint());
}

void WaybillNumberRunDialog::showEvent(QShowEvent *event)
{
    // Only the start number and the result flag reset; the increment box keeps its last text
    // between showings.
    m_startBox->clear();
    m_continuous = false;
    WaybillNumberDialog::showEvent(event);
    m_startBox->setFocus();
}

bool WaybillNumberRunDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_incrementBox && event->type() == QEvent::KeyPress) {
        // A key that DropsNonDigitKey reports is consumed here; every other event goes on to the
        // base filter and the line edit.
        if (DropsNonDigitKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return WaybillNumberDialog::eventFilter(watched, event);
}

void WaybillNumberRunDialog::confirm()
{
    const QString start = m_startBox->text();
    if (start.isEmpty())
        return refuse(QStringLiteral("开始快递单号不能为空！"), m_startBox);
    // Same byte-length rule as the single dialog.
    if (byteLength(start) <= 4)
        return refuse(QStringLiteral("快递单号长度不够！"), m_startBox);
    // The run advances the last four digits; any other ending would leave the later
    // waybills without number.
    if (!WaybillNumbers::canAdvance(start))
        return refuse(QStringLiteral("开始快递单号的后四位必须是数字！"), m_startBox);
    bool isNumber = false;
    const quint32 increment = m_incrementBox->text().toUInt(&isNumber);
    // Empty text and text that toUInt cannot read get the same message.
    if (m_incrementBox->text().isEmpty() || !isNumber)
        return refuse(QStringLiteral("增量不能为空！"), m_incrementBox);
    if (!WaybillNumbers::isUsableIncrement(increment)) {
        // Increment 0 would give every parcel of the run the same waybill number.
        Prompter::instance().notice(QStringLiteral("提示"), QStringLiteral("增量不能小于1！"));
        m_incrementBox->setFocus();
        return;
    }
    // The three results are set together only after every check, so continuous() being true always
    // comes with a checked start and increment.
    m_continuous = true;
    m_start = start;
    m_increment = increment;
    done(QDialog::Accepted);
}

void WaybillNumberRunDialog::printWithoutNumbers()
{
    m_continuous = false;
    done(QDialog::Rejected);
}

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

#include "gbkcodec.h"
#include "helpers.h"
#include "programtitles.h"
#include "prompter.h"
#include "waybillnumbers.h"

namespace {

const QString hintText = QStringLiteral("提示：快递单号，可用扫描枪扫描！");

} // namespace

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

QPushButton *WaybillNumberDialog::makeButton(const char *name, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *WaybillNumberDialog::makeHint()
{
    auto *hint = new QLabel(hintText, this);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    return hint;
}

int WaybillNumberDialog::byteLength(const QString &text)
{
    return int(Gbk::encode(text).size());
}

TFormdgts::TFormdgts(QWidget *parent) : WaybillNumberDialog(parent)
{
    setObjectName(QStringLiteral("TFormdgts"));
    setWindowTitle(QStringLiteral("单个快递单填写"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("请填写快递单号："), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(m_edit1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    QPushButton *ok = makeButton("BitBtn1", QStringLiteral("确定"));
    QPushButton *skip = makeButton("BitBtn2", QStringLiteral("不填快递单号"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(skip);
    layout->addLayout(buttons);
    layout->addWidget(makeHint());
    setFixedSize(sizeHint());
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(skip, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TFormdgts::showEvent(QShowEvent *event)
{
    m_edit1->clear();
    m_entered = false;
    m_number.clear();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    WaybillNumberDialog::showEvent(event);
    m_edit1->setFocus();
}

void TFormdgts::BitBtn1Click()
{
    const QString number = m_edit1->text();
    if (number.isEmpty())
        return refuse(QStringLiteral("快递单号不能为空！"), m_edit1);
    if (byteLength(number) <= 4)
        return refuse(QStringLiteral("快递单号长度不够！"), m_edit1);
    m_entered = true;
    m_number = number;
    done(QDialog::Accepted);
}

void TFormdgts::BitBtn2Click()
{
    m_entered = false;
    done(QDialog::Rejected);
}

TFormlxts::TFormlxts(QWidget *parent) : WaybillNumberDialog(parent)
{
    setObjectName(QStringLiteral("TFormlxts"));
    setWindowTitle(QStringLiteral("连续快递单填写"));
    auto *layout = new QGridLayout(this);
    auto *label1 = new QLabel(QStringLiteral("请填写开始快递单号："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setMinimumWidth(220);
    auto *label3 = new QLabel(QStringLiteral("增量为："), this);
    label3->setObjectName(QStringLiteral("Label3"));
    m_edit2 = new QLineEdit(QStringLiteral("1"), this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setMaxLength(9);
    m_edit2->setFixedWidth(60);
    // Pasted text is held to digits too; typed keys are checked in eventFilter (with a beep).
    m_edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_edit2));
    m_edit2->installEventFilter(this);
    layout->addWidget(label1, 0, 0);
    layout->addWidget(m_edit1, 0, 1, 1, 3);
    layout->addWidget(label3, 1, 0);
    layout->addWidget(m_edit2, 1, 1, Qt::AlignLeft);
    QPushButton *ok = makeButton("BitBtn1", QStringLiteral("确定"));
    QPushButton *skip = makeButton("BitBtn2", QStringLiteral("不填快递单号"));
    layout->addWidget(ok, 2, 2);
    layout->addWidget(skip, 2, 3);
    layout->addWidget(makeHint(), 3, 0, 1, 4);
    setFixedSize(sizeHint());
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(skip, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TFormlxts::showEvent(QShowEvent *event)
{
    m_edit1->clear();
    m_continuous = false;
    WaybillNumberDialog::showEvent(event);
    m_edit1->setFocus();
}

bool TFormlxts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit2 && event->type() == QEvent::KeyPress) {
        if (DropsNonDigitKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return WaybillNumberDialog::eventFilter(watched, event);
}

void TFormlxts::BitBtn1Click()
{
    const QString start = m_edit1->text();
    if (start.isEmpty())
        return refuse(QStringLiteral("开始快递单号不能为空！"), m_edit1);
    if (byteLength(start) <= 4)
        return refuse(QStringLiteral("快递单号长度不够！"), m_edit1);
    // The run advances the last four digits; any other ending would leave the later
    // waybills without number.
    if (!WaybillNumbers::canAdvance(start))
        return refuse(QStringLiteral("开始快递单号的后四位必须是数字！"), m_edit1);
    bool isNumber = false;
    const quint32 increment = m_edit2->text().toUInt(&isNumber);
    if (m_edit2->text().isEmpty() || !isNumber)
        return refuse(QStringLiteral("增量不能为空！"), m_edit2);
    if (!WaybillNumbers::isUsableIncrement(increment)) {
        // Increment 0 would give every parcel of the run the same waybill number.
        Prompter::instance().notice(QStringLiteral("提示"), QStringLiteral("增量不能小于1！"));
        m_edit2->setFocus();
        return;
    }
    m_continuous = true;
    m_start = start;
    m_increment = increment;
    done(QDialog::Accepted);
}

void TFormlxts::BitBtn2Click()
{
    m_continuous = false;
    done(QDialog::Rejected);
}

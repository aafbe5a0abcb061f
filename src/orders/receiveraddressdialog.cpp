#include "formxgdhxx.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "boxvalues.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {
const QString notice = ProgramTitle::mainProgram();
}

TFormxgdhxx::TFormxgdhxx(const Connection &db, const ListFilterTexts &filter, QWidget *parent)
    : QDialog(parent), m_store(db), m_filter(filter)
{
    setObjectName(QStringLiteral("TFormxgdhxx"));
    setWindowTitle(QStringLiteral("修改收货人地址信息"));

    static const char *const captions[] = {"收货人姓名：", "电话：",     "手机：",
                                           "收货省份：",   "市：",       "区：",
                                           "收货地址：",   "买家备注：", "卖家备注："};
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    int row = 0;
    for (int i = 0; i < 9; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit%1").arg(i + 1));
        m_edits[i] = edit;
        if (i == 7) {
            m_comboBox1 = new QComboBox(this);
            m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
            m_comboBox1->setEditable(true);
            m_comboBox1->setInsertPolicy(QComboBox::NoInsert);
            grid->addWidget(new QLabel(QStringLiteral("快递名："), this), row, 0, Qt::AlignRight);
            grid->addWidget(m_comboBox1, row, 1);
            ++row;
        }
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    m_edits[6]->setMinimumWidth(360);
    m_edits[7]->setReadOnly(true);
    m_edits[8]->setReadOnly(true);
    m_edit10 = new QLineEdit(this);
    m_edit10->setObjectName(QStringLiteral("Edit10"));
    m_edit10->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("智能序号："), this), row, 0, Qt::AlignRight);
    grid->addWidget(m_edit10, row, 1);

    auto makeButton = [this](const char *name, const char *caption) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    };
    m_previous = makeButton("spSkinButton2", "前一订单号");
    m_next = makeButton("spSkinButton1", "后一订单号");
    m_save = makeButton("spSkinButton3", "保存");
    m_back = makeButton("spSkinButton4", "返回");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_previous, m_next, m_save, m_back})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connectGuarded(m_previous, &QPushButton::clicked, this, &TFormxgdhxx::spSkinButton2Click);
    connectGuarded(m_next, &QPushButton::clicked, this, &TFormxgdhxx::spSkinButton1Click);
    connectGuarded(m_save, &QPushButton::clicked, this, &TFormxgdhxx::spSkinButton3Click);
    connect(m_back, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormxgdhxx::setCouriers(const QStringList &couriers)
{
    const QString text = m_comboBox1->currentText();
    m_comboBox1->clear();
    m_comboBox1->addItems(couriers);
    m_comboBox1->setEditText(text);
}

void TFormxgdhxx::showReceiver(const GroupReceiver &r)
{
    m_iid = r.iid;
    m_edit10->setText(QString::number(r.hbxh));
    const QString *values[] = {&r.sfrxm, &r.dhhm,  &r.sjh, &r.sfsf, &r.sfsq,
                               &r.sfdq,  &r.sfrdz, &r.bz,  &r.mfbz};
    for (int i = 0; i < 9; ++i)
        m_edits[i]->setText(*values[i]);
    m_comboBox1->setEditText(r.kdmc);
}

GroupReceiver TFormxgdhxx::shown() const
{
    GroupReceiver r;
    r.iid = m_iid;
    r.hbxh = m_edit10->text().toLongLong();
    QString *values[] = {&r.sfrxm, &r.dhhm,  &r.sjh, &r.sfsf, &r.sfsq,
                         &r.sfdq,  &r.sfrdz, &r.bz,  &r.mfbz};
    for (int i = 0; i < 9; ++i)
        *values[i] = m_edits[i]->text();
    r.kdmc = m_comboBox1->currentText();
    return r;
}

void TFormxgdhxx::spSkinButton3Click()
{
    m_store.save(shown());
    Prompter::instance().notice(notice, QStringLiteral("修改成功！"));
}

ListRange TFormxgdhxx::range() const
{
    ListRange range;
    range.from = BoxValues::dateTime(m_filter.dateFrom, QStringLiteral("开始日期："));
    range.to = BoxValues::dateTime(m_filter.dateTo, QStringLiteral("结束日期："));
    range.buyer = m_filter.buyer;
    range.product = m_filter.product;
    return range;
}

void TFormxgdhxx::stepTo(bool forward)
{
    if (m_edit10->text().isEmpty())
        m_edit10->setText(QStringLiteral("0"));
    const qint64 n = m_edit10->text().toLongLong();
    const ListRange r = range();
    const std::optional<GroupReceiver> found =
        forward ? m_store.next(n, r) : m_store.previous(n, r);
    if (!found) {
        Prompter::instance().notice(notice, forward ? QStringLiteral("已到最后一张订单！")
                                                    : QStringLiteral("已到最前一张订单！"));
        return;
    }
    showReceiver(*found);
}

void TFormxgdhxx::spSkinButton1Click()
{
    stepTo(true);
}

void TFormxgdhxx::spSkinButton2Click()
{
    stepTo(false);
}

#include "formbjmjxx.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dbware.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

} // namespace

TFormbjmjxx::TFormbjmjxx(Tdbhouse &dbhouse, Mode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_store(dbhouse),
      m_mode(mode)
{
    setObjectName(QStringLiteral("Formbjmjxx"));
    setWindowTitle(QStringLiteral("卖出店铺(发货信息编辑)"));

    // In tab and Enter order.
    const QString labels[11] = {
        QStringLiteral("寄件人："),     QStringLiteral("地址："),     QStringLiteral("电话："),
        QStringLiteral("手机："),       QStringLiteral("经办人："),   QStringLiteral("邮政编码："),
        QStringLiteral("单位名称："),   QStringLiteral("所在城市："), QStringLiteral("单位网址："),
        QStringLiteral("淘宝用户名："), QStringLiteral("备注说明：")};

    auto *boxes = new QFormLayout;
    boxes->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 11; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit%1").arg(i + 1));
        m_edits[i] = edit;
        boxes->addRow(labels[i], edit);
    }
    for (int i = 0; i < 10; ++i) {
        QLineEdit *next = m_edits[i + 1];
        connect(m_edits[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
        setTabOrder(m_edits[i], next);
    }

    auto *hint = new QLabel(QStringLiteral("提示：回车光标自动往下移动"), this);
    hint->setObjectName(QStringLiteral("Label12"));
    auto *save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("spSkinButton12"));
    save->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("spSkinButton1"));
    cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    setFixedSize(460, sizeHint().height());

    connectGuarded(save, &QPushButton::clicked, this, &TFormbjmjxx::spSkinButton12Click);
    connectGuarded(cancel, &QPushButton::clicked, this, &TFormbjmjxx::spSkinButton1Click);
}

void TFormbjmjxx::setRecord(qint64 iid, const SenderRecord &record)
{
    m_iid = iid;
    const QString values[11] = {record.jjr,   record.jjrdz, record.dh,   record.sjhm,
                                record.jbr,   record.yzbm,  record.dwmc, record.csmc,
                                record.strwz, record.tbyhm, record.bzsm};
    for (int i = 0; i < 11; ++i)
        m_edits[i]->setText(values[i]);
}

SenderRecord TFormbjmjxx::record() const
{
    return {box(1)->text(), box(2)->text(),  box(3)->text(), box(4)->text(),
            box(5)->text(), box(6)->text(),  box(7)->text(), box(8)->text(),
            box(9)->text(), box(10)->text(), box(11)->text()};
}

void TFormbjmjxx::spSkinButton12Click()
{
    const bool adding = m_mode == Mode::Add;
    const SenderRecord values = record();
    const SenderStore::SaveResult result = explainFailure(
        values.tbyhm.isEmpty() ? QStringLiteral("发货人信息没有保存。")
                               : QStringLiteral("店铺“%1”的发货人信息没有保存。").arg(values.tbyhm),
        [&] { return adding ? m_store.insert(values) : m_store.update(m_iid, values); });
    switch (result) {
    case SenderStore::SaveResult::CompanyEmpty:
        Prompter::instance().notice(messageTitle, QStringLiteral("单位名称不能为空！"));
        box(7)->setFocus();
        return;
    case SenderStore::SaveResult::ShopEmpty:
        Prompter::instance().notice(messageTitle, QStringLiteral("淘宝用户名不能为空！"));
        box(10)->setFocus();
        return;
    case SenderStore::SaveResult::Saved:
        break;
    }
    if (adding) {
        Prompter::instance().notice(messageTitle, QStringLiteral("数据保存成功！"));
        for (QLineEdit *edit : m_edits)
            edit->clear();
        box(1)->setFocus();
    } else {
        Prompter::instance().notice(messageTitle, QStringLiteral("数据修改成功！"));
        accept();
    }
}

void TFormbjmjxx::spSkinButton1Click()
{
    reject();
}

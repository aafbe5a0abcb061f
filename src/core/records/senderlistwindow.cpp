#include "formmjxx.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "datagrid.h"
#include "dataset.h"
#include "dbhouse.h"
#include "dbware.h"
#include "explainederror.h"
#include "formbjmjxx.h"
#include "formmmxg.h"
#include "handlerguard.h"
#include "prompter.h"

namespace {

using Column = DataGrid::Column;

} // namespace

TFormmjxx::TFormmjxx(Tdbhouse &dbhouse, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dbhouse(dbhouse), m_store(dbhouse)
{
    setObjectName(QStringLiteral("Formmjxx"));
    setWindowTitle(QStringLiteral("卖家信息设置"));

    // Changes typed into the list wait for "保存" or a row change. The password is no column.
    dbhouse.qmjxx_s()->setPostOnEdit(false);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(dbhouse.qmjxx_s());
    m_grid->setColumns({Column::of(QStringLiteral("tbyhm"), QStringLiteral("淘宝店名"), 110),
                        Column::of(QStringLiteral("jjr"), QStringLiteral("寄件人"), 70),
                        Column::of(QStringLiteral("dh"), QStringLiteral("电话"), 100),
                        Column::of(QStringLiteral("jbr"), QStringLiteral("经办人"), 70),
                        Column::of(QStringLiteral("sjhm"), QStringLiteral("手机"), 100),
                        Column::of(QStringLiteral("yzbm"), QStringLiteral("邮政编码"), 70),
                        Column::of(QStringLiteral("dwmc"), QStringLiteral("单位名称"), 120),
                        Column::of(QStringLiteral("jjrdz"), QStringLiteral("寄件人地址"), 200),
                        Column::of(QStringLiteral("csmc"), QStringLiteral("所在城市"), 80),
                        Column::of(QStringLiteral("strwz"), QStringLiteral("网址"), 120),
                        Column::of(QStringLiteral("bzsm"), QStringLiteral("备注"), 120)});

    struct ButtonDesign {
        const char *name;
        const char *caption;
        void (TFormmjxx::*handler)();
    };
    const ButtonDesign designs[] = {
        {"spSkinButton3", "新增卖家店铺", &TFormmjxx::spSkinButton3Click},
        {"spSkinButton1", "修改", &TFormmjxx::spSkinButton1Click},
        {"spSkinButton2", "删除", &TFormmjxx::spSkinButton2Click},
        {"spSkinButton4", "保存", &TFormmjxx::spSkinButton4Click},
        {"spSkinButton6", "设置淘宝登录密码", &TFormmjxx::spSkinButton6Click},
        {"spSkinButton5", "返回", &TFormmjxx::spSkinButton5Click},
    };
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const ButtonDesign &design : designs) {
        auto *button = new QPushButton(QString::fromUtf8(design.caption), this);
        button->setObjectName(QLatin1String(design.name));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        connectGuarded(button, &QPushButton::clicked, this, design.handler);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(820, 420);
}

void TFormmjxx::open(Tdbhouse &dbhouse, QComboBox *shopBox, bool refillShops, QWidget *parent)
{
    SenderStore store(dbhouse);
    const qint64 iid = store.findShop(shopBox ? shopBox->currentText() : QString());
    store.loadList();
    {
        TFormmjxx window(dbhouse, parent);
        if (iid != 0)
            dbhouse.qmjxx()->locate(QStringLiteral("iid"), iid);
        window.exec();
    }
    if (refillShops && shopBox)
        refillShopBox(shopBox, store.shopNames());
}

void TFormmjxx::refillShopBox(QComboBox *box, const QStringList &names)
{
    const QSignalBlocker blocker(box);
    const QString shown = box->currentText();
    box->clear();
    box->addItems(names);
    const int index = box->findText(shown, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
    if (box->isEditable())
        box->setEditText(shown);
}

void TFormmjxx::spSkinButton3Click()
{
    TFormbjmjxx edit(m_dbhouse, TFormbjmjxx::Mode::Add, this);
    edit.exec();
}

void TFormmjxx::spSkinButton1Click()
{
    const qint64 iid = m_store.currentId();
    if (iid == 0)
        return;
    TFormbjmjxx edit(m_dbhouse, TFormbjmjxx::Mode::Edit, this);
    edit.setRecord(iid, m_store.currentRecord());
    edit.exec();
}

void TFormmjxx::spSkinButton2Click()
{
    if (m_store.currentId() == 0)
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除当前记录吗？")))
        return;
    explainFailure(QStringLiteral("发货人信息没有删除。"), [this] { m_store.deleteCurrent(); });
}

void TFormmjxx::spSkinButton4Click()
{
    explainFailure(QStringLiteral("发货人信息没有保存。"), [this] { m_store.postPending(); });
}

void TFormmjxx::spSkinButton6Click()
{
    const qint64 iid = m_store.currentId();
    if (iid == 0)
        return;
    TFormmmxg password(m_dbhouse, this);
    password.setShop(m_store.currentRecord().tbyhm, iid);
    password.exec();
}

void TFormmjxx::spSkinButton5Click()
{
    reject();
}

void TFormmjxx::done(int result)
{
    guarded([this] { m_dbhouse.qmjxx()->close(); });
    QDialog::done(result);
}

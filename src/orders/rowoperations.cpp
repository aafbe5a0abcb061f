#include "rowoperations.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include "boxvalues.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dbhouse.h"
#include "formmain.h"
#include "handlerguard.h"
#include "mergeview.h"
#include "ordercommandstore.h"
#include "orderlistpage.h"
#include "orderliststore.h"
#include "prompter.h"
#include "singleorderpage.h"

RowOperations::RowOperations(TFormmain &window, OrderListPage &page, MergeView &mergeView,
                             SingleOrderPage &singleOrder, Tdbhouse &dbhouse, QObject *parent)
    : QObject(parent), m_window(window), m_page(page), m_mergeView(mergeView),
      m_singleOrder(singleOrder), m_dbhouse(dbhouse),
      m_pickValue([](const QRect &editor, DataSet &query, const QStringList &fields) {
          return PickValue(editor, query, fields);
      })
{
    // Edits in the grids wait for a row change or "保存".
    dbhouse.qalldd_s()->setPostOnEdit(false);
    dbhouse.qmxdd_s()->setPostOnEdit(false);
    buildButtons();
    for (DataGrid *grid : m_page.grids()) {
        connect(grid, &DataGrid::editButtonClicked, this, [this, grid](const QString &field) {
            guarded([&] { DBGridEh1EditButtonClick(grid, field); });
        });
    }
    connectGuarded(mergeView.spSkinButton21(), &QPushButton::clicked, this,
                   &RowOperations::spSkinButton21Click);
    connectGuarded(mergeView.spSkinButton22(), &QPushButton::clicked, this,
                   &RowOperations::spSkinButton22Click);
}

void RowOperations::buildButtons()
{
    QWidget *tab = m_page.panelTabs()->widget(0);
    auto *layout = qobject_cast<QBoxLayout *>(tab->layout());
    const struct {
        const char *name;
        const char *caption;
        void (RowOperations::*handler)();
    } buttons[] = {
        {"spSkinButton9", "新增", nullptr},
        {"spSkinButton10", "复制新增", &RowOperations::spSkinButton10Click},
        {"spSkinButton11", "前一条", &RowOperations::spSkinButton11Click},
        {"spSkinButton12", "后一条", &RowOperations::spSkinButton12Click},
        {"spSkinButton13", "保存", &RowOperations::spSkinButton13Click},
        {"spSkinButton14", "删除", &RowOperations::spSkinButton14Click},
        {"spSkinButton15", "撤销", &RowOperations::spSkinButton15Click},
    };
    int at = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), tab);
        button->setObjectName(QString::fromLatin1(b.name));
        m_buttons.insert(button->objectName(), button);
        layout->insertWidget(at++, button);
        if (b.handler) {
            connectGuarded(button, &QPushButton::clicked, this, b.handler);
        } else {
            connectGuarded(button, &QPushButton::clicked, &m_singleOrder,
                           &SingleOrderPage::addOrder);
        }
    }
    m_cbxz = new QCheckBox(QStringLiteral("全选/取消"), tab);
    m_cbxz->setObjectName(QStringLiteral("cbxz"));
    layout->insertWidget(at++, m_cbxz);
    connectGuarded(m_cbxz, &QCheckBox::clicked, this, &RowOperations::cbxzClick);
    layout->insertSpacing(at++, 12);
    auto *hint =
        new QLabel(QStringLiteral("提示：在列表中修改的内容，点“保存”或移到其它行后保存"), tab);
    hint->setObjectName(QStringLiteral("Label32"));
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Wraps rather than widening the window past a 1366-pixel screen.
    hint->setWordWrap(true);
    layout->addWidget(hint);
}

QPushButton *RowOperations::button(const char *name) const
{
    return m_buttons.value(QString::fromLatin1(name));
}

bool RowOperations::listHasRows() const
{
    const DataSet *orders = m_dbhouse.qalldd();
    return orders->isOpen() && !orders->isEmpty();
}

void RowOperations::spSkinButton10Click()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dbhouse.qalldd();
    const qint64 mergeNumber = orders.integer(QStringLiteral("hbxh"));
    m_singleOrder.copyFromList();
    const SingleOrderPage &p = m_singleOrder;
    const QDate captured = p.sdate1()->text().isEmpty()
                               ? Clock::today()
                               : BoxValues::date(p.sdate1()->text(), QStringLiteral("采集日期："));
    const QList<QPair<const char *, QString>> texts = {
        {"ddh", p.editdd()->text()},
        {"cjrq", p.eedit2()->text()},
        {"kdmc", p.ComboBox1()->currentText()},
        {"sfrxm", p.sedit(1)->text()},
        {"tbyhm", p.sedit(2)->text()},
        {"sjh", p.sedit(3)->text()},
        {"dhhm", p.sedit(4)->text()},
        {"sfrdz", p.smemo1()->toPlainText()},
        {"sfsf", p.sedit(5)->text()},
        {"sfsq", p.sedit(6)->text()},
        {"sfdq", p.sedit(7)->text()},
        {"bz", p.smemo2()->toPlainText()},
        {"mfbz", p.smemo3()->toPlainText()},
        {"ddzt", p.ComboBox6()->currentText()},
        {"mcdp", p.sedit(10)->text()},
        {"yzbm", p.sEdit11()->text()},
    };
    orders.append();
    try {
        for (const auto &text : texts)
            orders.setField(QString::fromLatin1(text.first), text.second);
        orders.setField(QStringLiteral("sjcjrq"), captured);
        orders.setField(QStringLiteral("sffk"), QStringLiteral("是"));
        for (const char *no : {"sffh", "sfthth", "sfhf", "sfck"})
            orders.setField(QString::fromLatin1(no), QStringLiteral("否"));
        orders.setField(QStringLiteral("ssfl"), QString());
        orders.setField(QStringLiteral("cppy"), QString());
        for (const char *off : {"sfxz", "sfth", "sfdy"})
            orders.setField(QString::fromLatin1(off), false);
        orders.setField(QStringLiteral("hbxh"), mergeNumber);
        orders.post();
    } catch (...) {
        orders.cancel();
        throw;
    }
}

void RowOperations::spSkinButton11Click()
{
    if (listHasRows())
        m_dbhouse.qalldd()->prior();
}

void RowOperations::spSkinButton12Click()
{
    if (listHasRows())
        m_dbhouse.qalldd()->next();
}

void RowOperations::spSkinButton13Click()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dbhouse.qalldd();
    if (orders.state() == DataSet::State::Edit || orders.state() == DataSet::State::Insert)
        orders.post();
}

void RowOperations::spSkinButton14Click()
{
    if (!listHasRows())
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除此条记录吗？")))
        return;
    m_dbhouse.qalldd()->deleteCurrent();
}

void RowOperations::spSkinButton15Click()
{
    DataSet &orders = *m_dbhouse.qalldd();
    if (orders.isOpen() && orders.state() != DataSet::State::Browse)
        orders.cancel();
}

void RowOperations::cbxzClick()
{
    OrderListStore::tickListed(*m_dbhouse.qalldd(), m_dbhouse.database(), m_cbxz->isChecked());
}

void RowOperations::spSkinButton21Click()
{
    DataSet &items = *m_dbhouse.qmxdd();
    if (items.isOpen() &&
        (items.state() == DataSet::State::Edit || items.state() == DataSet::State::Insert))
        items.post();
}

void RowOperations::spSkinButton22Click()
{
    DataSet &items = *m_dbhouse.qmxdd();
    if (!listHasRows() || !items.isOpen() || items.isEmpty())
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除此条记录吗？")))
        return;
    items.deleteCurrent();
}

void RowOperations::pickInto(DataGrid *grid, const QString &field)
{
    DataSet &choices = *m_dbhouse.ADOQuery2();
    const QString alias = field == QLatin1String("ddzt")
                              ? OrderCommandStore::openStatusChoices(choices)
                              : OrderCommandStore::openCourierChoices(choices);
    const std::optional<QStringList> picked =
        m_pickValue ? m_pickValue(grid->currentCellRect(), choices, {alias}) : std::nullopt;
    if (!picked || picked->isEmpty())
        return;
    // A chosen value is stored at once.
    DataSet &orders = *m_dbhouse.qalldd();
    orders.edit();
    orders.setField(field, picked->first());
    orders.post();
}

void RowOperations::DBGridEh1EditButtonClick(DataGrid *grid, const QString &field)
{
    if (!listHasRows())
        return;
    const QString name = field.toUpper();
    if (name == QLatin1String("DDZT")) {
        pickInto(grid, QStringLiteral("ddzt"));
    } else if (name == QLatin1String("KDMC")) {
        pickInto(grid, QStringLiteral("kdmc"));
    } else if (name == QLatin1String("CPMC")) {
        if (!m_pickProduct)
            return;
        const std::optional<PickedProduct> product = m_pickProduct();
        if (!product)
            return;
        // The row stays in edit mode: leaving it or "保存" posts it.
        DataSet &orders = *m_dbhouse.qalldd();
        orders.edit();
        orders.setField(QStringLiteral("cpmc"), product->name);
        orders.setField(QStringLiteral("cpxhgg"), product->model);
        m_dbhouse.qcpxx()->close();
    }
}

/*
 * Adds the row buttons to the order list's first panel tab and runs their commands on the order
 * list data set. It also saves and deletes in the merge view's item grid and picks cell values for
 * the grids' edit buttons. Grid edits stay pending until a move, "保存" or a picked choice posts
 * them. Every list button but "新增" runs through ListRowsGate::run with the order list; "新增" goes
 * straight to the single order page.
 */
#include "rowoperations.h"

#include <utility>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include "boxvalues.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "listrowsgate.h"
#include "mainwindow.h"
#include "mergeview.h"
#include "ordercommandstore.h"
#include "orderdatamodule.h"
#include "orderlistpage.h"
#include "orderliststore.h"
#include "prompter.h"
#include "singleorderpage.h"

namespace {

// Runs a save or move that posts the current row's pending edit first. The table refusing it
// takes the edit back (DataSet::post), which the failure box says.
template <typename Work> void postingEdit(DataSet &rows, Work &&work)
{
    // Only Edit state gets the failure text; Browse and Insert run the work directly.
    if (rows.state() != DataSet::State::Edit) {
        work();
        return;
    }
    explainFailure(DataSet::editNotSavedText(), std::forward<Work>(work));
}

} // namespace

RowOperations::RowOperations(MainWindow &window, OrderListPage &page, MergeView &mergeView,
                             SingleOrderPage &singleOrder, OrderDataModule &dataModule,
                             QObject *parent)
    : QObject(parent), m_window(window), m_page(page), m_mergeView(mergeView),
      m_singleOrder(singleOrder), m_dataModule(dataModule),
      m_pickValue([](const QRect &editor, DataSet &query, const QStringList &fields) {
          return PickValue(editor, query, fields);
      })
{
    // Edits in the grids wait for a row change or "保存".
    dataModule.orderListSource()->setPostOnEdit(false);
    // Both the list and the merge group rows keep their edits pending.
    dataModule.mergeGroupRowsSource()->setPostOnEdit(false);
    buildButtons();
    for (DataGrid *grid : m_page.grids()) {
        // The grid is captured so that pickCellValue can place the picker over that grid's current
        // cell.
        connect(grid, &DataGrid::editButtonClicked, this, [this, grid](const QString &field) {
            guarded([&] { pickCellValue(grid, field); });
        });
    }
    connectGuarded(mergeView.itemSaveButton(), &QPushButton::clicked, this,
                   &RowOperations::saveItemEdits);
    connectGuarded(mergeView.itemDeleteButton(), &QPushButton::clicked, this,
                   &RowOperations::deleteItem);
}

void RowOperations::buildButtons()
{
    // The buttons go into the first panel tab's box layout; qobject_cast yields null for any other
    // layout type.
    QWidget *tab = m_page.panelTabs()->widget(0);
    auto *layout = qobject_cast<QBoxLayout *>(tab->layout());
    const struct {
        const char *name;
        const char *caption;
        void (RowOperations::*handler)();
    } buttons[] = {
        {"spSkinButton9", "新增", nullptr},
        {"spSkinButton10", "复制新增", &RowOperations::copyAsNewRow},
        {"spSkinButton11", "前一条", &RowOperations::previousRow},
        {"spSkinButton12", "后一条", &RowOperations::nextRow},
        {"spSkinButton13", "保存", &RowOperations::saveListEdits},
        {"spSkinButton14", "删除", &RowOperations::deleteRow},
        {"spSkinButton15", "撤销", &RowOperations::undoListEdits},
    };
    // at is the insert position: the buttons in table order, then the tick box and the spacing,
    // all at the front; the hint is added at the end.
    int at = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), tab);
        button->setObjectName(QString::fromLatin1(b.name));
        // The buttons are keyed by object name for button().
        m_buttons.insert(button->objectName(), button);
        layout->insertWidget(at++, button);
        // A null handler marks "新增", which skips ListRowsGate.
        if (b.handler) {
            connectGuarded(button, &QPushButton::clicked, this, [this, handler = b.handler] {
                ListRowsGate::run(*m_dataModule.orderList(), this,
                                  [this, handler] { (this->*handler)(); });
            });
        } else {
            connectGuarded(button, &QPushButton::clicked, &m_singleOrder,
                           &SingleOrderPage::startNewOrder);
        }
    }
    m_tickAll = new QCheckBox(QStringLiteral("全选/取消"), tab);
    m_tickAll->setObjectName(QStringLiteral("cbxz"));
    layout->insertWidget(at++, m_tickAll);
    connectGuarded(m_tickAll, &QCheckBox::clicked, this, &RowOperations::tickAllListed);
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
    // Returns null for a name that is not in the table.
    return m_buttons.value(QString::fromLatin1(name));
}

bool RowOperations::listHasRows() const
{
    const DataSet *orders = m_dataModule.orderList();
    return orders->isOpen() && !orders->isEmpty();
}

void RowOperations::copyAsNewRow()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dataModule.orderList();
    // The merge number is read from the current row before append, so the new row joins the same
    // group.
    const qint64 mergeNumber = orders.integer(QStringLiteral("hbxh"));
    m_singleOrder.copyFromList();
    const QString capturedText = m_singleOrder.capturedDateBox()->text();
    // An empty capture date box gives today. Any other text is parsed, and a non-date throws
    // before append, so no row is added.
    const QDate captured = capturedText.isEmpty()
                               ? Clock::today()
                               : BoxValues::date(capturedText, QStringLiteral("采集日期："));
    const QList<QPair<QString, QString>> texts = m_singleOrder.copiedTexts();
    orders.append();
    try {
        // The copied texts go in first, then the fixed fields overwrite them: paid "是", the other
        // four flags "否", ssfl and cppy emptied, and the three marks cleared.
        for (const auto &text : texts)
            orders.setField(text.first, text.second);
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

void RowOperations::previousRow()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dataModule.orderList();
    postingEdit(orders, [&orders] { orders.prior(); });
}

void RowOperations::nextRow()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dataModule.orderList();
    postingEdit(orders, [&orders] { orders.next(); });
}

void RowOperations::saveListEdits()
{
    if (!listHasRows())
        return;
    DataSet &orders = *m_dataModule.orderList();
    // In Browse state nothing is pending, so there is nothing to post.
    if (orders.state() == DataSet::State::Edit || orders.state() == DataSet::State::Insert)
        postingEdit(orders, [&orders] { orders.post(); });
}

void RowOperations::deleteRow()
{
    if (!listHasRows())
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除此条记录吗？")))
        return;
    m_dataModule.orderList()->deleteCurrent();
}

void RowOperations::undoListEdits()
{
    DataSet &orders = *m_dataModule.orderList();
    // Undo does not check listHasRows; an open list with a pending edit or insert is enough.
    if (orders.isOpen() && orders.state() != DataSet::State::Browse)
        orders.cancel();
}

void RowOperations::tickAllListed()
{
    OrderListStore::tickListed(*m_dataModule.orderList(), m_dataModule.database(),
                               m_tickAll->isChecked());
}

void RowOperations::saveItemEdits()
{
    DataSet &items = *m_dataModule.mergeGroupRows();
    if (items.isOpen() &&
        (items.state() == DataSet::State::Edit || items.state() == DataSet::State::Insert))
        postingEdit(items, [&items] { items.post(); });
}

void RowOperations::deleteItem()
{
    DataSet &items = *m_dataModule.mergeGroupRows();
    // Deleting an item also needs rows in the order list, besides an open, non-empty item set.
    if (!listHasRows() || !items.isOpen() || items.isEmpty())
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除此条记录吗？")))
        return;
    items.deleteCurrent();
}

void RowOperations::pickChoiceInto(DataGrid *grid, const QString &field)
{
    DataSet &choices = *m_dataModule.pickLists();
    // ddzt opens the status choices and any other field opens the courier choices; the returned
    // alias names the column the picker shows.
    const QString alias = field == QLatin1String("ddzt")
                              ? OrderCommandStore::openStatusChoices(choices)
                              : OrderCommandStore::openCourierChoices(choices);
    const std::optional<QStringList> picked =
        m_pickValue ? m_pickValue(grid->currentCellRect(), choices, {alias}) : std::nullopt;
    if (!picked || picked->isEmpty())
        return;
    // A chosen value is stored at once.
    DataSet &orders = *m_dataModule.orderList();
    // Unlike the grid's own edits, the chosen value is posted at once.
    orders.edit();
    orders.setField(field, picked->first());
    orders.post();
}

void RowOperations::pickCellValue(DataGrid *grid, const QString &field)
{
    if (!listHasRows())
        return;
    // The field name is compared in upper case, so a grid field name matches in any case.
    const QString name = field.toUpper();
    if (name == QLatin1String("DDZT")) {
        pickChoiceInto(grid, QStringLiteral("ddzt"));
    } else if (name == QLatin1String("KDMC")) {
        pickChoiceInto(grid, QStringLiteral("kdmc"));
    } else if (name == QLatin1String("CPMC")) {
        if (!m_pickProduct)
            return;
        const std::optional<PickedProduct> product = m_pickProduct();
        if (!product)
            return;
        // The row stays in edit mode: leaving it or "保存" posts it.
        DataSet &orders = *m_dataModule.orderList();
        orders.edit();
        orders.setField(QStringLiteral("cpmc"), product->name);
        orders.setField(QStringLiteral("cpxhgg"), product->model);
        // productRecords is closed after the name and model are copied, since the picker leaves it
        // open on the picked row.
        m_dataModule.productRecords()->close();
    }
}

/*
 * Product list and picker dialog over ProductStore, which wraps the data module's product records.
 * Each showing from code runs prepareShowing: the pick is cleared, the categories are refilled and
 * the whole list is shown. Text in the category box filters the list through showChosenCategory; a
 * row click copies the row into the boxes with the box's signals blocked, so the filter stays.
 * Saving and deleting go through the store under explainFailure and then blank the boxes.
 * pickCurrent keeps the current product and accepts, back clears it and rejects, and pick()
 * returns what was kept after exec().
 */
#include "productwindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "controltable.h"
#include "datagrid.h"
#include "dataset.h"
#include "dbware.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "orderdatamodule.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

using Column = DataGrid::Column;

using Control = ProductWindow::Control;
// Maps each Control to its object name, caption and handler; captionOf uses the captions of the
// three boxes.
const ControlInfo<ProductWindow, Control> controls[] = {
    {Control::Name, "edit1", "产品名称："},
    {Control::Model, "edit2", "型号规格："},
    {Control::Category, "ComboBox1", "所属分类："},
    {Control::List, "DBGrid1"},
    {Control::Save, "spSkinButton12", "保存", &ProductWindow::saveProduct},
    {Control::Delete, "spSkinButton1", "删除", &ProductWindow::deleteProduct},
    {Control::Pick, "spSkinButton3", "选择", &ProductWindow::pickCurrent},
    {Control::Back, "spSkinButton2", "返回", &ProductWindow::back},
};

// Makes a label from the control's caption in the table.
QLabel *captionOf(Control control, QWidget *parent)
{
    return new QLabel(controlCaption(controls, control), parent);
}

} // namespace

ProductWindow::ProductWindow(OrderDataModule &dataModule, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dataModule(dataModule), m_store(dataModule)
{
    setObjectName(QStringLiteral("Formcpxx"));
    setWindowTitle(QStringLiteral("产品信息"));

    m_name = named(controls, Control::Name, new QLineEdit(this));
    m_model = named(controls, Control::Model, new QLineEdit(this));
    m_category = named(controls, Control::Category, new QComboBox(this));
    m_category->setEditable(true);
    // The box is editable, but with NoInsert pressing Enter adds no item; the typed text only
    // filters or is saved.
    m_category->setInsertPolicy(QComboBox::NoInsert);
    m_category->setMaxVisibleItems(20);

    m_grid = named(controls, Control::List, new DataGrid(this));
    // The grid shows the data module's product records, the same rows ProductStore works on.
    m_grid->setModel(dataModule.productRecordsSource());
    m_grid->setColumns({Column::of(QStringLiteral("cpmc"), QStringLiteral("商品名称"), 200),
                        Column::of(QStringLiteral("xhgg"), QStringLiteral("型号规格"), 150),
                        Column::of(QStringLiteral("fl"), QStringLiteral("分类"), 120)});
    // Rows are changed only through the boxes and saveProduct.
    m_grid->setReadOnly(true);
    m_grid->setToolTip(QStringLiteral("双击可以选中此条记录"));
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *save = makeButton(controls, Control::Save, this);
    auto *remove = makeButton(controls, Control::Delete, this);
    auto *pick = makeButton(controls, Control::Pick, this);
    auto *back = makeButton(controls, Control::Back, this);

    auto *boxes = new QGridLayout;
    boxes->addWidget(captionOf(Control::Name, this), 0, 0);
    boxes->addWidget(m_name, 0, 1);
    boxes->addWidget(captionOf(Control::Model, this), 0, 2);
    boxes->addWidget(m_model, 0, 3);
    boxes->addWidget(captionOf(Control::Category, this), 1, 0);
    boxes->addWidget(m_category, 1, 1);
    boxes->setColumnStretch(1, 1);
    boxes->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {save, remove, pick, back})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    setFixedSize(560, 420);

    // Every change of text, typed or chosen, filters the list again.
    connectGuarded(m_category, &QComboBox::currentTextChanged, this,
                   &ProductWindow::showChosenCategory);
    connectGuarded(m_grid->view(), &QTableView::clicked, this, &ProductWindow::showCurrentRow);
    connectGuarded(m_grid->view(), &QTableView::doubleClicked, this, &ProductWindow::pickCurrent);

    // Enter moves from box to box and saves in the category box.
    connect(m_name, &QLineEdit::returnPressed, m_model, [this] { m_model->setFocus(); });
    connect(m_model, &QLineEdit::returnPressed, m_category, [this] { m_category->setFocus(); });
    // lineEdit() exists only because the box was made editable above.
    connectGuarded(m_category->lineEdit(), &QLineEdit::returnPressed, this,
                   &ProductWindow::saveProduct);
}

std::optional<Product> ProductWindow::pick()
{
    // exec() shows the window, so prepareShowing clears any earlier pick first.
    exec();
    return m_picked;
}

void ProductWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from minimised, keeps the list, filter and pick as
    // they were.
    if (!event->spontaneous())
        guarded([this] { prepareShowing(); });
}

void ProductWindow::fillCategories()
{
    const QStringList categories = m_store.categories();
    // Signals are blocked so clearing and refilling the box do not filter the list; the
    // all-categories entry comes first, and the edit text ends up blank.
    const QSignalBlocker blocker(m_category);
    m_category->clear();
    m_category->addItem(ProductStore::allCategories());
    m_category->addItems(categories);
    m_category->setEditText(QString());
}

void ProductWindow::prepareShowing()
{
    // The pick is cleared first, then the categories are refilled and the whole list is shown.
    m_picked.reset();
    fillCategories();
    m_store.showAll();
}

void ProductWindow::showChosenCategory()
{
    m_store.showCategory(m_category->currentText());
}

void ProductWindow::showCurrentRow()
{
    const std::optional<Product> product = m_store.current();
    // With no current row, as in an empty list, the boxes keep their text.
    if (!product)
        return;
    m_name->setText(product->name);
    m_model->setText(product->model);
    // Showing the row's category does not filter the list.
    const QSignalBlocker blocker(m_category);
    m_category->setEditText(product->category);
}

void ProductWindow::saveProduct()
{
    // For an editable box, currentText() is the text typed into it.
    const Product product{m_name->text(), m_model->text(), m_category->currentText()};
    // explainFailure returns the store's result, which decides the notice below.
    const ProductStore::SaveResult saved =
        explainFailure(QStringLiteral("商品“%1”没有保存。").arg(product.name),
                       [&] { return m_store.save(product); });
    // Example: an empty name gives NameEmpty, a notice and the focus on the name box; the typed
    // text stays for correction.
    switch (saved) {
    case ProductStore::SaveResult::NameEmpty:
        Prompter::instance().notice(messageTitle, QStringLiteral("产品名称不能为空！"));
        m_name->setFocus();
        return;
    case ProductStore::SaveResult::CategoryAll:
        Prompter::instance().notice(messageTitle, QStringLiteral("所属分类不能为所有！"));
        m_category->setFocus();
        return;
    case ProductStore::SaveResult::Saved:
        break;
    }
    m_name->clear();
    m_model->clear();
    m_name->setFocus();
    // The shown list stays as it is; the new category is offered at once.
    fillCategories();
}

void ProductWindow::deleteProduct()
{
    const std::optional<Product> product = m_store.current();
    // With no current row, nothing is asked and nothing is deleted.
    if (!product)
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除此条记录吗？")))
        return;
    explainFailure(QStringLiteral("商品“%1”没有删除。").arg(product->name),
                   [this] { m_store.removeCurrent(); });
    m_name->clear();
    m_model->clear();
    {
        // Blocked so blanking the category does not filter the list.
        const QSignalBlocker blocker(m_category);
        m_category->setEditText(QString());
    }
    m_name->setFocus();
}

void ProductWindow::pickCurrent()
{
    // Picking from an empty list picks nothing, so no caller blanks a goods name.
    m_picked = m_store.current();
    // m_picked may be empty here; the dialog is accepted all the same.
    accept();
}

void ProductWindow::back()
{
    // Cleared so picked() and pick() report nothing after back.
    m_picked.reset();
    reject();
}

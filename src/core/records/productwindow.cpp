#include "formcpxx.h"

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

#include "datagrid.h"
#include "dataset.h"
#include "dbhouse.h"
#include "dbware.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

using Column = DataGrid::Column;

} // namespace

TFormcpxx::TFormcpxx(Tdbhouse &dbhouse, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dbhouse(dbhouse), m_store(dbhouse)
{
    setObjectName(QStringLiteral("Formcpxx"));
    setWindowTitle(QStringLiteral("产品信息"));

    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("edit1"));
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("edit2"));
    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox1->setEditable(true);
    m_comboBox1->setInsertPolicy(QComboBox::NoInsert);
    m_comboBox1->setMaxVisibleItems(20);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(dbhouse.qcpxx_s());
    m_grid->setColumns({Column::of(QStringLiteral("cpmc"), QStringLiteral("商品名称"), 200),
                        Column::of(QStringLiteral("xhgg"), QStringLiteral("型号规格"), 150),
                        Column::of(QStringLiteral("fl"), QStringLiteral("分类"), 120)});
    m_grid->setReadOnly(true);
    m_grid->setToolTip(QStringLiteral("双击可以选中此条记录"));
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *save = makeButton(this, "spSkinButton12", QStringLiteral("保存"));
    auto *remove = makeButton(this, "spSkinButton1", QStringLiteral("删除"));
    auto *pick = makeButton(this, "spSkinButton3", QStringLiteral("选择"));
    auto *back = makeButton(this, "spSkinButton2", QStringLiteral("返回"));

    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("产品名称："), this), 0, 0);
    boxes->addWidget(m_edit1, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("型号规格："), this), 0, 2);
    boxes->addWidget(m_edit2, 0, 3);
    boxes->addWidget(new QLabel(QStringLiteral("所属分类："), this), 1, 0);
    boxes->addWidget(m_comboBox1, 1, 1);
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

    connectGuarded(save, &QPushButton::clicked, this, &TFormcpxx::BitBtn1Click);
    connectGuarded(remove, &QPushButton::clicked, this, &TFormcpxx::spSkinButton1Click);
    connectGuarded(pick, &QPushButton::clicked, this, &TFormcpxx::spSkinButton3Click);
    connectGuarded(back, &QPushButton::clicked, this, &TFormcpxx::spSkinButton2Click);
    connectGuarded(m_comboBox1, &QComboBox::currentTextChanged, this, &TFormcpxx::ComboBox1Change);
    connectGuarded(m_grid->view(), &QTableView::clicked, this, &TFormcpxx::DBGrid1CellClick);
    connectGuarded(m_grid->view(), &QTableView::doubleClicked, this, &TFormcpxx::DBGrid1DblClick);

    // Enter moves from box to box and saves in the category box.
    connect(m_edit1, &QLineEdit::returnPressed, m_edit2, [this] { m_edit2->setFocus(); });
    connect(m_edit2, &QLineEdit::returnPressed, m_comboBox1, [this] { m_comboBox1->setFocus(); });
    connectGuarded(m_comboBox1->lineEdit(), &QLineEdit::returnPressed, this,
                   &TFormcpxx::BitBtn1Click);
}

std::optional<Product> TFormcpxx::pick()
{
    exec();
    return m_picked;
}

void TFormcpxx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TFormcpxx::fillCategories()
{
    const QStringList categories = m_store.categories();
    const QSignalBlocker blocker(m_comboBox1);
    m_comboBox1->clear();
    m_comboBox1->addItem(ProductStore::allCategories());
    m_comboBox1->addItems(categories);
    m_comboBox1->setEditText(QString());
}

void TFormcpxx::FormShow()
{
    m_picked.reset();
    fillCategories();
    m_store.showAll();
}

void TFormcpxx::ComboBox1Change()
{
    m_store.showCategory(m_comboBox1->currentText());
}

void TFormcpxx::DBGrid1CellClick()
{
    const std::optional<Product> product = m_store.current();
    if (!product)
        return;
    m_edit1->setText(product->name);
    m_edit2->setText(product->model);
    // Showing the row's category does not filter the list.
    const QSignalBlocker blocker(m_comboBox1);
    m_comboBox1->setEditText(product->category);
}

void TFormcpxx::BitBtn1Click()
{
    const Product product{m_edit1->text(), m_edit2->text(), m_comboBox1->currentText()};
    const ProductStore::SaveResult saved =
        explainFailure(QStringLiteral("商品“%1”没有保存。").arg(product.name),
                       [&] { return m_store.save(product); });
    switch (saved) {
    case ProductStore::SaveResult::NameEmpty:
        Prompter::instance().notice(messageTitle, QStringLiteral("产品名称不能为空！"));
        m_edit1->setFocus();
        return;
    case ProductStore::SaveResult::CategoryAll:
        Prompter::instance().notice(messageTitle, QStringLiteral("所属分类不能为所有！"));
        m_comboBox1->setFocus();
        return;
    case ProductStore::SaveResult::Saved:
        break;
    }
    m_edit1->clear();
    m_edit2->clear();
    m_edit1->setFocus();
    // The shown list stays as it is; the new category is offered at once.
    fillCategories();
}

void TFormcpxx::spSkinButton1Click()
{
    const std::optional<Product> product = m_store.current();
    if (!product)
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("您确定要删除此条记录吗？")))
        return;
    explainFailure(QStringLiteral("商品“%1”没有删除。").arg(product->name),
                   [this] { m_store.removeCurrent(); });
    m_edit1->clear();
    m_edit2->clear();
    {
        const QSignalBlocker blocker(m_comboBox1);
        m_comboBox1->setEditText(QString());
    }
    m_edit1->setFocus();
}

void TFormcpxx::spSkinButton3Click()
{
    // Picking from an empty list picks nothing, so no caller blanks a goods name.
    m_picked = m_store.current();
    accept();
}

void TFormcpxx::DBGrid1DblClick()
{
    spSkinButton3Click();
}

void TFormcpxx::spSkinButton2Click()
{
    m_picked.reset();
    reject();
}

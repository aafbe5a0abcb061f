/*
 * Builds the waybill panel and routes its keys. The panel has a narrow roll-up group box holding
 * the list's scan box, its red line, a button, a menu and a grid of scanned numbers. It also has
 * three tabs: increment, query by waybill, and unnumbered query with scan-and-ship. connectTo
 * stores the controller and installs this object as the event filter on the boxes. The filter
 * shows a date box's picker only while that box or its picker has the focus, lets ScanBoxes
 * swallow the keys of a dropped scan, and turns Enter in three boxes into controller commands run
 * through guarded. connectTo must run before any key reaches the filter, since the filter calls
 * m_controller.
 */
#include "scanlistpanel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "controlbuttons.h"
#include "datagrid.h"
#include "dataset.h"
#include "datebox.h"
#include "handlerguard.h"
#include "helpers.h"
#include "scanboxes.h"
#include "scanlistcontroller.h"
#include "shippingcontrols.h"
#include "shippingdata.h"

namespace {

QLabel *makeLabel(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

QLineEdit *makeEdit(ShippingControl control, QWidget *parent)
{
    return named(control, new QLineEdit(parent));
}

// A tab of two rows, so that every caption shows on a screen of 1366 pixels.
QWidget *twoRowTab(QWidget *parent, QHBoxLayout *&first, QHBoxLayout *&second)
{
    // first and second are set to the two row layouts; they get their parent when added to rows.
    auto *tab = new QWidget(parent);
    auto *rows = new QVBoxLayout(tab);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    first = new QHBoxLayout;
    second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    return tab;
}

} // namespace

ScanListPanel::ScanListPanel(ShippingData &data, ControlButtons &buttons, ScanBoxes &scanBoxes,
                             QWidget *parent)
    : QObject(parent), m_scanBoxes(scanBoxes)
{
    // The list box is built before the tabs. Nothing reacts to input until connectTo.
    buildListBox(data, buttons, parent);
    buildTabs(buttons, parent);
}

void ScanListPanel::buildListBox(ShippingData &data, ControlButtons &buttons, QWidget *parent)
{
    m_listBox = named(ShippingControl::ScanPanel,
                      new QGroupBox(captionOf(ShippingControl::ScanPanel), parent));
    m_listBox->setCheckable(true); // rolls the panel up
    auto *layout = new QVBoxLayout(m_listBox);
    layout->addWidget(makeLabel("扫描查询已生成的快递单号", m_listBox));
    m_scanEdit = makeEdit(ShippingControl::ScanEdit, m_listBox);
    layout->addWidget(m_scanEdit);
    // Making the red line registers m_scanEdit with ScanBoxes, so isScanBox is true for it and its
    // keys pass through dropsKey.
    QLabel *refusal = m_scanBoxes.refusalLine(m_scanEdit, m_listBox);
    refusal->setWordWrap(true); // the panel is narrow
    layout->addWidget(refusal);
    auto *row = new QHBoxLayout;
    row->addWidget(buttons.make(ShippingControl::ShipScanned, m_listBox));
    m_listMenuButton = named(ShippingControl::ListMenuButton, new QToolButton(m_listBox));
    m_listMenuButton->setText(captionOf(ShippingControl::ListMenuButton));
    m_listMenuButton->setToolTip(captionOf(ShippingControl::ListMenuButton));
    // The menu is parented to its button. InstantPopup opens it on the press itself, with no
    // separate arrow.
    m_listMenu = named(ShippingControl::ListMenu, new QMenu(m_listMenuButton));
    for (ShippingControl item : {ShippingControl::DeleteNumber, ShippingControl::ClearNumbers,
                                 ShippingControl::HoldListed})
        buttons.makeAction(item, m_listMenu);
    m_listMenuButton->setMenu(m_listMenu);
    m_listMenuButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_listMenuButton);
    layout->addLayout(row);
    m_numberList = named(ShippingControl::NumberList, new DataGrid(m_listBox));
    // The grid shows the data set that the controller appends to and reopens, so those changes
    // appear here without further calls.
    m_numberList->setModel(data.scannedNumbersSource());
    m_numberList->setColumns({DataGrid::Column::of("kddh", "快递单号", 124)});
    m_numberList->setReadOnly(true);
    m_numberList->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_numberList, 1);
    // The box is fixed at its size hint, or 180 pixels when the hint is narrower.
    m_listBox->setFixedWidth(qMax(180, m_listBox->sizeHint().width()));
}

void ScanListPanel::buildTabs(ControlButtons &buttons, QWidget *parent)
{
    m_incrementTab = new QWidget(parent);
    auto *il = new QHBoxLayout(m_incrementTab);
    il->addWidget(makeLabel("开始快递单号：", m_incrementTab));
    m_incrementStart = makeEdit(ShippingControl::IncrementStart, m_incrementTab);
    il->addWidget(m_incrementStart);
    il->addWidget(buttons.make(ShippingControl::IncrementNumbers, m_incrementTab));
    il->addStretch();

    // Fills m_dates and m_datePickers at the DateField index, so both arrays follow the enum's
    // order. Each picker starts hidden and shows when its date box takes the focus.
    const auto dateEdit = [this, &buttons](DateField box, ShippingControl edit,
                                           ShippingControl picker, QWidget *tab,
                                           QBoxLayout *layout) {
        m_dates[box] = makeEdit(edit, tab);
        m_dates[box]->setMaximumWidth(100);
        DateBox::fitWholeDate(m_dates[box]);
        layout->addWidget(m_dates[box]);
        m_datePickers[box] = buttons.make(picker, tab);
        m_datePickers[box]->hide();
        layout->addWidget(m_datePickers[box]);
    };

    QHBoxLayout *nl = nullptr;
    QHBoxLayout *nl2 = nullptr;
    m_numberedTab = twoRowTab(parent, nl, nl2);
    nl->addWidget(makeLabel("成交开始日期：", m_numberedTab));
    dateEdit(NumberedFrom, ShippingControl::NumberedFrom, ShippingControl::PickNumberedFrom,
             m_numberedTab, nl);
    nl->addWidget(makeLabel("成交结束日期：", m_numberedTab));
    dateEdit(NumberedTo, ShippingControl::NumberedTo, ShippingControl::PickNumberedTo,
             m_numberedTab, nl);
    nl->addWidget(makeLabel("智能序号可不填", m_numberedTab));
    m_numberedGroup = makeEdit(ShippingControl::NumberedGroup, m_numberedTab);
    nl->addWidget(m_numberedGroup);
    nl2->addWidget(makeLabel("扫描查询快递单号：", m_numberedTab));
    m_numberedWaybill = makeEdit(ShippingControl::NumberedWaybill, m_numberedTab);
    nl2->addWidget(m_numberedWaybill);
    // This red line registers the waybill query box as a scan box as well, although scanBoxes()
    // does not return it.
    nl2->addWidget(m_scanBoxes.refusalLine(m_numberedWaybill, m_numberedTab));
    nl2->addWidget(buttons.make(ShippingControl::QueryNumbered, m_numberedTab));
    nl2->addWidget(buttons.make(ShippingControl::ShipNumbered, m_numberedTab));
    nl->addStretch();
    nl2->addStretch();

    QHBoxLayout *ul = nullptr;
    QHBoxLayout *ul2 = nullptr;
    m_unnumberedTab = twoRowTab(parent, ul, ul2);
    ul->addWidget(makeLabel("智能序号：", m_unnumberedTab));
    m_unnumberedGroup = makeEdit(ShippingControl::UnnumberedGroup, m_unnumberedTab);
    ul->addWidget(m_unnumberedGroup);
    ul->addWidget(makeLabel("开始日期：", m_unnumberedTab));
    dateEdit(UnnumberedFrom, ShippingControl::UnnumberedFrom, ShippingControl::PickUnnumberedFrom,
             m_unnumberedTab, ul);
    ul->addWidget(makeLabel("结束日期：", m_unnumberedTab));
    dateEdit(UnnumberedTo, ShippingControl::UnnumberedTo, ShippingControl::PickUnnumberedTo,
             m_unnumberedTab, ul);
    ul->addWidget(buttons.make(ShippingControl::QueryUnnumbered, m_unnumberedTab));
    ul2->addWidget(makeLabel("扫描快递单号并将当前订单用此快递单号发货", m_unnumberedTab));
    m_scanAndShip = makeEdit(ShippingControl::ScanAndShip, m_unnumberedTab);
    ul2->addWidget(m_scanAndShip);
    ul2->addWidget(m_scanBoxes.refusalLine(m_scanAndShip, m_unnumberedTab));
    m_listOnly = named(ShippingControl::ListOnly,
                       new QCheckBox(captionOf(ShippingControl::ListOnly), m_unnumberedTab));
    ul2->addWidget(m_listOnly);
    ul->addStretch();
    ul2->addStretch();
}

// Returns only the list box and the scan-and-ship box.
QList<QLineEdit *> ScanListPanel::scanBoxes() const
{
    return {m_scanEdit, m_scanAndShip};
}

void ScanListPanel::connectTo(ScanListController &controller)
{
    m_controller = &controller;
    // The two group boxes and the four date boxes are filtered too: the group boxes for digits,
    // the date boxes for their pickers.
    for (QLineEdit *edit : {m_scanEdit, m_scanAndShip, m_numberedGroup, m_unnumberedGroup,
                            m_numberedWaybill, m_dates[0], m_dates[1], m_dates[2], m_dates[3]})
        edit->installEventFilter(this);
    // The pickers are filtered as well, so that losing the focus to something other than their
    // date box hides them.
    for (QPushButton *b : m_datePickers)
        b->installEventFilter(this);
    // A click on the grid loads that number's rows, run through guarded.
    connect(m_numberList->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        guarded([this, &index] { m_controller->loadNumberRows(index.row()); });
    });
}

bool ScanListPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A picker is hidden unless the focus moves between a date box and its own picker. Without
    // that exception, clicking ">>>" would hide it before the click lands.
    if (event->type() == QEvent::FocusOut) {
        // A date box's ">>>" stays while the focus goes to it.
        for (int i = 0; i < 4; ++i) {
            if (watched == m_dates[i] && QApplication::focusWidget() != m_datePickers[i])
                m_datePickers[i]->hide();
            if (watched == m_datePickers[i] && QApplication::focusWidget() != m_dates[i])
                m_datePickers[i]->hide();
        }
        // Focus events are never consumed, so the widgets still get them.
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < 4; ++i) {
            if (watched == m_dates[i])
                m_datePickers[i]->show();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Dropping comes first, so no key of a dropped scan, its Enter included, triggers a command.
    if (m_scanBoxes.dropsKey(watched, key))
        return true;
    // The group boxes take only what DropsNonDigitKey lets through, with Enter dropped.
    if (watched == m_numberedGroup || watched == m_unnumberedGroup)
        return DropsNonDigitKey(key, EnterKey::Dropped);
    if (!ShippingKeys::isEnter(key))
        return false;
    if (watched == m_scanEdit)
        guarded([this] { m_controller->listScan(); });
    else if (watched == m_scanAndShip)
        guarded([this] { m_controller->scanAndShip(); });
    else if (watched == m_numberedWaybill)
        guarded([this] { m_controller->queryNumbered(m_numberedWaybill); });
    else
        return false;
    // The handled Enter is consumed, so the box itself never receives it.
    return true;
}

#pragma once

#include <functional>
#include <optional>
#include <span>

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>

#include "controltable.h"
#include "productpicker.h"
#include "singleorderstore.h"

class DataSet;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class MainWindow;
class OrderDataModule;

// The page "单个订单详细信息": one order row as texts in boxes, to change it, enter a new order
// by hand, copy one, step through the list and delete. The page keeps the iid of the row it
// shows itself (0: a new order) and tells the list's state when it changes, so that the list
// returns to it; a click in the list meanwhile never makes the page store over another row.
class SingleOrderPage : public QWidget {
    Q_OBJECT
public:
    // A date chosen in the date picker, or nothing when it was closed without one.
    using DatePicker = std::function<std::optional<QDate>(QWidget *owner)>;

    SingleOrderPage(MainWindow &window, OrderDataModule &dataModule, QWidget *parent = nullptr);
    ~SingleOrderPage() override;

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }
    void setDatePicker(DatePicker picker) { m_pickDate = std::move(picker); }

    // The iid of the row the page shows; 0 for a new order.
    qint64 rowId() const { return m_iid; }
    // Typing since the page was last loaded, cleared or saved.
    bool hasUnsavedInput() const { return m_dirty; }

    // The user made the page active: the couriers are refilled and the list's current row is
    // read fresh from the table, once the list knows it (a list still arriving answers from the
    // event loop; a second entry meanwhile adds nothing). Unsaved typing is kept unless the user
    // agrees to replace it.
    void pageEntered();

    // The handlers; the control table in the .cpp names the button of each.
    void save();
    void showNext();
    void showPrevious();
    void deleteShown();
    // Empties the page for an order typed by hand.
    void clearForNewRecord();
    // The list's "新增" and the menu's "新增订单": the page, empty, with a new order number and
    // the shop chosen on the main window.
    void startNewOrder();
    void copyAsNew();
    void pickPaidDate();
    void pickCapturedDate();
    void pickPrintDate();
    void pickProduct();

    // Fills the copied boxes of "复制增加" from the list's current row (a new order number
    // in the order number box); the other boxes and the row number are left as they are.
    void copyFromList();
    // The columns "复制增加" copies and the texts their boxes hold now, the order number first.
    QList<QPair<QString, QString>> copiedTexts() const;
    // The hand-entered order number of this moment: "yyyyMMddHHmmss".
    static QString newOrderNumber();

    QLineEdit *orderNumberBox() const { return m_orderNumber; }
    QLineEdit *paidDateBox() const { return m_paidDate; }
    QComboBox *courierBox() const { return m_courier; }
    QLineEdit *waybillBox() const { return m_waybill; }
    QLineEdit *receiverNameBox() const { return m_receiverName; }
    QLineEdit *buyerAccountBox() const { return m_buyerAccount; }
    QLineEdit *mobileBox() const { return m_mobile; }
    QLineEdit *phoneBox() const { return m_phone; }
    QPlainTextEdit *addressBox() const { return m_address; }
    QLineEdit *provinceBox() const { return m_province; }
    QLineEdit *cityBox() const { return m_city; }
    QLineEdit *districtBox() const { return m_district; }
    QLineEdit *capturedDateBox() const { return m_capturedDate; }
    QLineEdit *printDateBox() const { return m_printDate; }
    QPlainTextEdit *buyerNoteBox() const { return m_buyerNote; }
    QPlainTextEdit *sellerNoteBox() const { return m_sellerNote; }
    QLineEdit *productBox() const { return m_product; }
    QLineEdit *discountBox() const { return m_discount; }
    QLineEdit *totalBox() const { return m_total; }
    QComboBox *colourBox() const { return m_colour; }
    QComboBox *sizeBox() const { return m_size; }
    QLineEdit *unitPriceBox() const { return m_unitPrice; }
    QLineEdit *quantityBox() const { return m_quantity; }
    QLineEdit *modelBox() const { return m_model; }
    QLineEdit *courierCostBox() const { return m_courierCost; }
    QLineEdit *postageBox() const { return m_postage; }
    QComboBox *salespersonBox() const { return m_salesperson; }
    QComboBox *statusBox() const { return m_status; }
    QComboBox *paymentBox() const { return m_payment; }
    QLineEdit *soldByShopBox() const { return m_soldByShop; }
    QLineEdit *productCostBox() const { return m_productCost; }
    QLineEdit *postcodeBox() const { return m_postcode; }
    QPlainTextEdit *otherNotesBox() const { return m_otherNotes; }
    QComboBox *defaultCourierBox() const { return m_defaultCourier; }
    QTabWidget *tabs() const { return m_tabs; }
    // A button by its object name.
    QPushButton *button(const char *name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field;
    using Button = MemberControlInfo<SingleOrderPage, QPushButton>;
    static std::span<const Field> fields();
    static std::span<const Button> buttons();

    void build();
    void makeControls();
    QWidget *buildButtonBar();
    QWidget *buildReceiverBox();
    QWidget *buildGoodsBox();
    void wireKeys();
    void wirePickerButton(QWidget *box, QPushButton *button);
    void fillCouriers();
    void showListCurrent();            // the list's current order, read fresh
    void loadFrom(const DataSet &row); // every box and the row number
    void clearPage();
    void setRowId(qint64 iid);
    void pickDateInto(QLineEdit *box, QPushButton *button, QWidget *next);
    void step(bool forward);
    OrderInput readInput();
    void markDirty() { m_dirty = true; }
    SingleOrderStore store() const;
    QWidget *box(const Field &field) const;
    QString captionOf(const QWidget *box) const;
    void showFields(const DataSet &row, bool copiedOnly);
    void keepTabOrder();

    MainWindow &m_window;
    OrderDataModule &m_dataModule;
    DataSet *m_fresh; // the fresh read of the page switch
    ProductPicker m_pickProduct;
    DatePicker m_pickDate;
    qint64 m_iid = 0;
    bool m_dirty = false;
    bool m_loading = false;

    QLineEdit *m_orderNumber = nullptr;
    QLineEdit *m_paidDate = nullptr;
    QComboBox *m_courier = nullptr;
    QLineEdit *m_waybill = nullptr;
    QLineEdit *m_receiverName = nullptr;
    QLineEdit *m_buyerAccount = nullptr;
    QLineEdit *m_mobile = nullptr;
    QLineEdit *m_phone = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_province = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_district = nullptr;
    QLineEdit *m_capturedDate = nullptr;
    QLineEdit *m_printDate = nullptr;
    QPlainTextEdit *m_buyerNote = nullptr;
    QPlainTextEdit *m_sellerNote = nullptr;
    QLineEdit *m_product = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_total = nullptr;
    QComboBox *m_colour = nullptr;
    QComboBox *m_size = nullptr;
    QLineEdit *m_unitPrice = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_courierCost = nullptr;
    QLineEdit *m_postage = nullptr;
    QComboBox *m_salesperson = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_payment = nullptr;
    QLineEdit *m_soldByShop = nullptr;
    QLineEdit *m_productCost = nullptr;
    QLineEdit *m_postcode = nullptr;
    QPlainTextEdit *m_otherNotes = nullptr;
    QComboBox *m_defaultCourier = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_newRecordButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_paidDatePicker = nullptr;
    QPushButton *m_productPicker = nullptr;
    QPushButton *m_capturedDatePicker = nullptr;
    QPushButton *m_printDatePicker = nullptr;
    QHash<QObject *, QWidget *> m_enterMoves;   // Enter in a box moves to the next
    QHash<QObject *, QPushButton *> m_pickerOf; // box -> its ">>>" button
};

#pragma once

#include <QDialog>
#include <QList>

#include "lineitemstore.h"
#include "productpicker.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class OrderDataModule;

// The merge-group line editor "产品信息编辑": adds an item row to a merge group, or changes
// the current row of the item grid. The columns the group shares come from the group row
// whose items the item grid shows, read fresh from the table when saving, never from the
// list's current row (which the keyboard may have moved to another group).
class GroupItemDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    // groupRowIid: the list row whose group the item grid holds. In edit mode the item is
    // the current row of the item grid (mergeGroupRows).
    GroupItemDialog(OrderDataModule &dataModule, Mode mode, qint64 groupRowIid,
                    QWidget *parent = nullptr);

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }
    Mode mode() const { return m_mode; }

    QLineEdit *productBox() const { return m_product; }
    QLineEdit *quantityBox() const { return m_quantity; }
    QLineEdit *unitPriceBox() const { return m_unitPrice; }
    QLineEdit *discountBox() const { return m_discount; }
    QLineEdit *priceBox() const { return m_price; }
    QLineEdit *packageBox() const { return m_package; }
    QLineEdit *modelBox() const { return m_model; }
    QLineEdit *colourBox() const { return m_colour; }
    QLineEdit *sizeBox() const { return m_size; }
    QLineEdit *noteBox() const { return m_note; }
    QLineEdit *sellerNoteBox() const { return m_sellerNote; }
    QLineEdit *orderNumberBox() const { return m_orderNumber; }
    QLineEdit *heldBox() const { return m_held; }
    QLineEdit *postageBox() const { return m_postage; }
    QComboBox *courierBox() const { return m_courier; }
    QLabel *courierLabel() const { return m_courierLabel; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *productPickerButton() const { return m_productPicker; }

    // The first showing: empty boxes for a new item, the item's values in edit mode.
    void fillBoxes();
    void save();
    void cancel();
    void pickProduct();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OrderDataModule &m_dataModule;
    LineItemStore m_store;
    Mode m_mode;
    qint64 m_groupRowIid;
    qint64 m_itemIid = 0;
    bool m_shown = false;
    ProductPicker m_pickProduct;
    QLineEdit *m_product = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_unitPrice = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_package = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_colour = nullptr;
    QLineEdit *m_size = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_sellerNote = nullptr;
    QLineEdit *m_orderNumber = nullptr;
    QLineEdit *m_held = nullptr;
    QLineEdit *m_postage = nullptr;
    QList<QLineEdit *> m_boxes;       // in the order Enter moves through them
    QList<QLineEdit *> m_numberBoxes; // number keys only
    QComboBox *m_courier = nullptr;
    QLabel *m_courierLabel = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_productPicker = nullptr;
};

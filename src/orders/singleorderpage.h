#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>

#include "productpicker.h"
#include "singleorderstore.h"

class DataSet;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TFormmain;
class Tdbhouse;

// The page "单个订单详细信息": one order row as texts in boxes, to change it, enter a new order
// by hand, copy one, step through the list and delete. The page keeps the iid of the row it
// shows itself (0: a new order) and tells the list's state when it changes, so that the list
// returns to it; a click in the list meanwhile never makes the page store over another row.
class SingleOrderPage : public QWidget {
    Q_OBJECT
public:
    // A date chosen in the date picker, or nothing when it was closed without one.
    using DatePicker = std::function<std::optional<QDate>(QWidget *owner)>;

    SingleOrderPage(TFormmain &window, Tdbhouse &dbhouse, QWidget *parent = nullptr);
    ~SingleOrderPage() override;

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }
    void setDatePicker(DatePicker picker) { m_pickDate = std::move(picker); }

    // The iid of the row the page shows; 0 for a new order.
    qint64 rowId() const { return m_iid; }
    // Typing since the page was last loaded, cleared or saved.
    bool hasUnsavedInput() const { return m_dirty; }

    // The user made the page active: the couriers are refilled and the list's current row is
    // read fresh from the table. Unsaved typing is kept unless the user agrees to replace it.
    void pageEntered();

    // Handlers, named as the page's design names them.
    void spSkinButton7Click(); // "保存"
    void spSkinButton5Click(); // "后一条"
    void spSkinButton3Click(); // "前一条"
    void spSkinButton6Click(); // "删除"
    void CmdButton19Click();   // "新增记录"; "撤销" does the same
    void addOrder();           // "新增" of the list, menu "新增订单"
    void spSkinButton2Click(); // "复制增加"
    void BitBtn3Click();       // date of eedit2
    void BitBtn5Click();       // date of sdate1
    void BitBtn6Click();       // date of sdate2
    void BitBtn4Click();       // product

    // Fills the copied boxes of "复制增加" from the list's current row (a new order number
    // in editdd); the other boxes and the row number are left as they are.
    void copyFromList();
    // The hand-entered order number of this moment: "yyyyMMddHHmmss".
    static QString newOrderNumber();

    // Boxes, as the design names them.
    QLineEdit *editdd() const { return m_editdd; }
    QLineEdit *eedit2() const { return m_eedit2; }
    QComboBox *ComboBox1() const { return m_comboBox1; }
    QLineEdit *eedit3() const { return m_eedit3; }
    QLineEdit *sedit(int n) const; // sedit1 .. sedit10
    QPlainTextEdit *smemo1() const { return m_smemo1; }
    QPlainTextEdit *smemo2() const { return m_smemo2; }
    QPlainTextEdit *smemo3() const { return m_smemo3; }
    QPlainTextEdit *smemo5() const { return m_smemo5; }
    QLineEdit *sdate1() const { return m_sdate1; }
    QLineEdit *sdate2() const { return m_sdate2; }
    QLineEdit *seditzzk() const { return m_seditzzk; }
    QLineEdit *sedithjje() const { return m_sedithjje; }
    QComboBox *ComboBox2() const { return m_comboBox2; }
    QComboBox *ComboBox3() const { return m_comboBox3; }
    QLineEdit *seditxsdj() const { return m_seditxsdj; }
    QLineEdit *seditgmsl() const { return m_seditgmsl; }
    QLineEdit *seditkdcb() const { return m_seditkdcb; }
    QLineEdit *seditkdfy() const { return m_seditkdfy; }
    QComboBox *ComboBox5() const { return m_comboBox5; }
    QComboBox *ComboBox6() const { return m_comboBox6; }
    QComboBox *ComboBox7() const { return m_comboBox7; }
    QLineEdit *seditcpcb() const { return m_seditcpcb; }
    QLineEdit *sEdit11() const { return m_sEdit11; }
    QComboBox *cbkd() const { return m_cbkd; }
    QTabWidget *pagecontrol2() const { return m_pagecontrol2; }
    QPushButton *button(const char *name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildButtonBar();
    QWidget *buildReceiverBox();
    QWidget *buildGoodsBox();
    void wireKeys();
    void wirePickerButton(QWidget *box, QPushButton *button);
    void fillCouriers();
    void loadFrom(const DataSet &row); // every box and the row number
    void clearPage();
    void setRowId(qint64 iid);
    void pickDateInto(QLineEdit *box, QPushButton *button, QWidget *next);
    void step(bool forward);
    OrderInput readInput();
    void markDirty() { m_dirty = true; }
    SingleOrderStore store() const;

    TFormmain &m_window;
    Tdbhouse &m_dbhouse;
    DataSet *m_fresh; // the fresh read of the page switch
    ProductPicker m_pickProduct;
    DatePicker m_pickDate;
    qint64 m_iid = 0;
    bool m_dirty = false;
    bool m_loading = false;

    QLineEdit *m_editdd = nullptr;
    QLineEdit *m_eedit2 = nullptr;
    QComboBox *m_comboBox1 = nullptr;
    QLineEdit *m_eedit3 = nullptr;
    QLineEdit *m_sedits[10] = {};
    QPlainTextEdit *m_smemo1 = nullptr;
    QPlainTextEdit *m_smemo2 = nullptr;
    QPlainTextEdit *m_smemo3 = nullptr;
    QPlainTextEdit *m_smemo5 = nullptr;
    QLineEdit *m_sdate1 = nullptr;
    QLineEdit *m_sdate2 = nullptr;
    QLineEdit *m_seditzzk = nullptr;
    QLineEdit *m_sedithjje = nullptr;
    QComboBox *m_comboBox2 = nullptr;
    QComboBox *m_comboBox3 = nullptr;
    QLineEdit *m_seditxsdj = nullptr;
    QLineEdit *m_seditgmsl = nullptr;
    QLineEdit *m_seditkdcb = nullptr;
    QLineEdit *m_seditkdfy = nullptr;
    QComboBox *m_comboBox5 = nullptr;
    QComboBox *m_comboBox6 = nullptr;
    QComboBox *m_comboBox7 = nullptr;
    QLineEdit *m_seditcpcb = nullptr;
    QLineEdit *m_sEdit11 = nullptr;
    QComboBox *m_cbkd = nullptr;
    QTabWidget *m_pagecontrol2 = nullptr;
    QPushButton *m_bitBtn3 = nullptr;
    QPushButton *m_bitBtn4 = nullptr;
    QPushButton *m_bitBtn5 = nullptr;
    QPushButton *m_bitBtn6 = nullptr;
    QHash<QObject *, QWidget *> m_enterMoves;   // Enter in a box moves to the next
    QHash<QObject *, QPushButton *> m_pickerOf; // box -> its ">>>" button
    QList<QLineEdit *> m_edits;                 // every named box of the page
    QHash<QString, QPushButton *> m_buttons;    // the button bar by name
};

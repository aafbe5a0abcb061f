#pragma once

#include <QDialog>
#include <QHash>

#include "lineitemstore.h"
#include "productpicker.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Tdbhouse;

// The merge-group line editor "产品信息编辑": adds an item row to a merge group, or changes
// the current row of the item grid. The columns the group shares come from the group row
// whose items the item grid shows, read fresh from the table when saving, never from the
// list's current row (which the keyboard may have moved to another group).
class TFormhbxx : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    // groupRowIid: the list row whose group the item grid holds. In edit mode the item is
    // the current row of the item grid (qmxdd).
    TFormhbxx(Tdbhouse &dbhouse, Mode mode, qint64 groupRowIid, QWidget *parent = nullptr);

    void setProductPicker(ProductPicker picker) { m_pickProduct = std::move(picker); }
    Mode mode() const { return m_mode; }

    QLineEdit *edit(int n) const { return m_edits[n - 1]; } // edit1 .. edit14
    QComboBox *ComboBox1() const { return m_comboBox1; }
    QLabel *lkdmc() const { return m_lkdmc; }
    QPushButton *spSkinButton1() const { return m_save; }   // "保存"
    QPushButton *spSkinButton2() const { return m_cancel; } // "取消"
    QPushButton *BitBtn1() const { return m_bitBtn1; }      // product picker

    void FormShow();
    void spSkinButton1Click();
    void spSkinButton2Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tdbhouse &m_dbhouse;
    LineItemStore m_store;
    Mode m_mode;
    qint64 m_groupRowIid;
    qint64 m_itemIid = 0;
    bool m_shown = false;
    ProductPicker m_pickProduct;
    QLineEdit *m_edits[14] = {};
    QComboBox *m_comboBox1;
    QLabel *m_lkdmc;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QPushButton *m_bitBtn1;
};

#pragma once

#include <optional>

#include <QDialog>

#include "productstore.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class Tdbhouse;

// "产品信息": keeps the product list and serves as the product picker of order editing.
// Created once at start-up and shown again and again. A caller shows it modally (pick(), or
// exec() and picked()) and, when it gives a product, copies it into its own box; the data
// module's qcpxx is left on the picked row.
class TFormcpxx : public QDialog {
    Q_OBJECT
public:
    explicit TFormcpxx(Tdbhouse &dbhouse, QWidget *parent = nullptr);

    // The product picked by the last showing; nothing when it was closed without one.
    std::optional<Product> picked() const { return m_picked; }
    // Shows the window modally and returns the product picked.
    std::optional<Product> pick();

    // Handlers, named as the window's design names them.
    void FormShow();
    void BitBtn1Click();       // save ("保存", and Enter in the category box)
    void spSkinButton1Click(); // "删除"
    void ComboBox1Change();    // category typed or chosen
    void spSkinButton3Click(); // "选择"
    void DBGrid1DblClick();    // picks, as "选择"
    void DBGrid1CellClick();   // the current row into the boxes
    void spSkinButton2Click(); // "返回"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillCategories();

    Tdbhouse &m_dbhouse;
    ProductStore m_store;
    QLineEdit *m_edit1;
    QLineEdit *m_edit2;
    QComboBox *m_comboBox1;
    DataGrid *m_grid;
    std::optional<Product> m_picked;
};

#pragma once

#include <optional>

#include <QDialog>

#include "productstore.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class OrderDataModule;

// "产品信息": keeps the product list and serves as the product picker of order editing.
// Created once at start-up and shown again and again. A caller shows it modally (pick(), or
// exec() and picked()) and, when it gives a product, copies it into its own box; the data
// module's productRecords is left on the picked row.
class ProductWindow : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { Name, Model, Category, List, Save, Delete, Pick, Back };

    explicit ProductWindow(OrderDataModule &dataModule, QWidget *parent = nullptr);

    // The product picked by the last showing; nothing when it was closed without one.
    std::optional<Product> picked() const { return m_picked; }
    // Shows the window modally and returns the product picked.
    std::optional<Product> pick();

    // Handlers.
    void prepareShowing(); // each showing starts with the whole list and no pick
    void saveProduct();    // also Enter in the category box
    void deleteProduct();
    void showChosenCategory(); // category typed or chosen
    void pickCurrent();        // also a double click on a row
    void showCurrentRow();     // a click on a row: the row into the boxes
    void back();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillCategories();

    OrderDataModule &m_dataModule;
    ProductStore m_store;
    QLineEdit *m_name;
    QLineEdit *m_model;
    QComboBox *m_category;
    DataGrid *m_grid;
    std::optional<Product> m_picked;
};

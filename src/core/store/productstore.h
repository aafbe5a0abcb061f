#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class OrderDataModule;

// One row of the product list tb_cpmcb.
struct Product {
    QString name;     // cpmc
    QString model;    // xhgg
    QString category; // fl
};

// The product list as the product window keeps it. Goods names count as unique: saving a
// name that is listed updates that row. The shown list is the data module's productRecords.
class ProductStore {
public:
    enum class SaveResult { Saved, NameEmpty, CategoryAll };

    // The category item that stands for every category.
    static QString allCategories();

    explicit ProductStore(OrderDataModule &dataModule);

    // Every category of the list, as the database gives them.
    QStringList categories() const;
    // productRecords := the whole list in iid order.
    void showAll();
    // productRecords := the products of one category; "所有" or an empty text shows the whole list.
    void showCategory(const QString &category);

    // Updates the model and category of the rows of that name, or inserts a new row. The
    // shown list is not reloaded.
    SaveResult save(const Product &product);
    // Deletes every row named as the current row of productRecords and reloads productRecords with
    // its statement. False when the list is empty or closed.
    bool removeCurrent();

    // The current row of productRecords; nothing when the list is empty or closed.
    std::optional<Product> current() const;

private:
    OrderDataModule &m_dataModule;
};

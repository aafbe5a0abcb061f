#pragma once

#include <QDialog>

#include "senderstore.h"

class DataGrid;
class QComboBox;
class OrderDataModule;

// "卖家信息设置": the list of sender records, one per seller shop, with the commands that
// add, edit, delete them and set a shop's marketplace password. Created per use; the list
// is the data module's senderRecords, closed when the window closes.
class SenderListWindow : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { List, Add, Edit, Delete, Save, SetPassword, Back };

    explicit SenderListWindow(OrderDataModule &dataModule, QWidget *parent = nullptr);

    // What the main window's openers do: load the list, put it on the record of the shop
    // shown in shopBox (the first row when the shop has none) and show the window modally.
    // The menu item passes refillShops false; the button beside the shop box and the
    // toolbar button pass true, and shopBox's items are then every shop name with a record.
    static void open(OrderDataModule &dataModule, QComboBox *shopBox, bool refillShops,
                     QWidget *parent = nullptr);
    // Replaces a shop box's items, keeping the shop it shows and sending no change signal.
    static void refillShopBox(QComboBox *box, const QStringList &names);

    DataGrid *grid() const { return m_grid; }

    void addRecord();
    void editCurrent();
    void deleteCurrent();
    void saveListEdits();
    void setCurrentPassword();
    void back();

    void done(int result) override;

private:
    OrderDataModule &m_dataModule;
    SenderStore m_store;
    DataGrid *m_grid;
};

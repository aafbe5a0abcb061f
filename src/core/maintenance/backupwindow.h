#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class OrderDataModule;

// "系统备份": backs the order database up into the folder "backup" beside the program or a
// chosen folder. Opened from the menu (the program goes on: the connection and the order
// list come back afterwards) or when the program closes (they stay closed).
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    enum class Opened { FromMenu, AtExit };
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { DefaultFolder, OwnFolder, Folder, Browse, BackUp, Back };

    BackupWindow(OrderDataModule &dataModule, Opened opened, QWidget *parent = nullptr);

    // The offer when the program closes, modally.
    static void showAtExit(OrderDataModule &dataModule, QWidget *parent = nullptr);

    // The backup reconnects the database and reopens the order list afterwards.
    bool programGoesOn() const { return m_opened == Opened::FromMenu; }

    void showDefaultFolder(); // on showing
    void chooseDefaultFolder();
    void chooseOwnFolder();
    void browseFolder();
    void backUp();
    void back();
    void reject() override; // not while a backup runs

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OrderDataModule &m_dataModule;
    Opened m_opened;
    QRadioButton *m_defaultFolder;
    QRadioButton *m_ownFolder;
    QLineEdit *m_folder;
    QPushButton *m_browse;
    QPushButton *m_backup;
    QPushButton *m_back;
};

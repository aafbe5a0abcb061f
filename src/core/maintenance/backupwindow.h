#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class Tdbhouse;

// "系统备份": backs the order database up into the folder "backup" beside the program or a
// chosen folder. Opened from the menu (the program goes on: the connection and the order
// list come back afterwards) or when the program closes (they stay closed).
class TFormxtbf : public QDialog {
    Q_OBJECT
public:
    enum class Opened { FromMenu, AtExit };

    TFormxtbf(Tdbhouse &dbhouse, Opened opened, QWidget *parent = nullptr);

    // The offer when the program closes, modally.
    static void showAtExit(Tdbhouse &dbhouse, QWidget *parent = nullptr);

    // The backup reconnects the database and reopens the order list afterwards.
    bool programGoesOn() const { return m_opened == Opened::FromMenu; }

    void FormShow();
    void RadioButton1Click();   // "备份到系统默认路径"
    void RadioButton2Click();   // "备份到指定路径"
    void BitBtn4Click();        // "...": choose the folder
    void spSkinButton12Click(); // "备份"
    void spSkinButton1Click();  // "返回"
    void reject() override;     // not while a backup runs

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tdbhouse &m_dbhouse;
    Opened m_opened;
    QRadioButton *m_radioButton1;
    QRadioButton *m_radioButton2;
    QLineEdit *m_edit1;
    QPushButton *m_bitBtn4;
    QPushButton *m_backup;
    QPushButton *m_back;
    bool m_backingUp = false;
};

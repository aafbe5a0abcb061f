#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

// The page "软件常用参数设置": the controls of the common settings. The main window fills them
// at its first showing; storing them is the page's save command.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    QComboBox *ComboBox9() const { return m_comboBox9; } // str_updy
    QCheckBox *cbcs1() const { return m_cbcs1; }         // str_jc
    QCheckBox *cbcs2() const { return m_cbcs2; }         // str_cjys
    QComboBox *cbkdgs() const { return m_cbkdgs; }       // str_mykd, not shown
    QComboBox *cbfhd() const { return m_cbfhd; }         // str_myfhd
    QCheckBox *cbdylx() const { return m_cbdylx; }       // str_dylx

private:
    QComboBox *m_comboBox9;
    QCheckBox *m_cbcs1;
    QCheckBox *m_cbcs2;
    QComboBox *m_cbkdgs;
    QComboBox *m_cbfhd;
    QCheckBox *m_cbdylx;
};

#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class TGlobal;

// The page "软件常用参数设置": the controls of the common settings. The main window fills them
// at its first showing; storing them is the page's save command. Whatever the page stores
// reaches the settings file at once, so a crash later in the run loses nothing.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(TGlobal &settings, QWidget *parent = nullptr);

    // Shows the stored values in ComboBox9, cbcs1 and cbcs2, as entering the page does.
    void showSettings();

    // "保存设置": checks ComboBox9 and cbfhd and stores the page. An invalid ComboBox9 stores
    // nothing; an empty cbfhd stores only str_updy, str_jc and str_cjys. Throws
    // SettingsWriteError when the file cannot be written.
    void spSkinButton26Click();
    // "打印快递后马上打印发货单" clicked: stores str_dylx at once.
    void cbdylxClick();

    QComboBox *ComboBox9() const { return m_comboBox9; }             // str_updy
    QCheckBox *cbcs1() const { return m_cbcs1; }                     // str_jc
    QCheckBox *cbcs2() const { return m_cbcs2; }                     // str_cjys
    QComboBox *cbkdgs() const { return m_cbkdgs; }                   // str_mykd, not shown
    QComboBox *cbfhd() const { return m_cbfhd; }                     // str_myfhd
    QCheckBox *cbdylx() const { return m_cbdylx; }                   // str_dylx
    QPushButton *spSkinButton26() const { return m_spSkinButton26; } // "保存设置"

private:
    TGlobal &m_settings;
    QComboBox *m_comboBox9;
    QCheckBox *m_cbcs1;
    QCheckBox *m_cbcs2;
    QComboBox *m_cbkdgs;
    QComboBox *m_cbfhd;
    QCheckBox *m_cbdylx;
    QPushButton *m_spSkinButton26;
};

#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class ProgramSettings;

// The page "软件常用参数设置": the controls of the common settings. The main window fills them
// at its first showing; storing them is the page's save command. Whatever the page stores
// reaches the settings file at once, so a crash later in the run loses nothing.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(ProgramSettings &settings, QWidget *parent = nullptr);

    // Shows the stored values of the first three settings, as entering the page does.
    void showSettings();

    // "保存设置": checks the marking moment and the default note and stores the page. An
    // invalid moment stores nothing; an empty default note stores only str_updy, str_jc and
    // str_cjys. Throws SettingsWriteError when the file cannot be written.
    void saveSettings();
    // "打印快递后马上打印发货单" clicked: stores str_dylx at once.
    void storeNoteAfterWaybill();

    QComboBox *markPrintedBox() const { return m_markPrinted; }           // str_updy
    QCheckBox *warnOtherAddressBox() const { return m_warnOtherAddress; } // str_jc
    QCheckBox *stableCaptureBox() const { return m_stableCapture; }       // str_cjys
    QComboBox *defaultWaybillBox() const { return m_defaultWaybill; }     // str_mykd, not shown
    QComboBox *defaultNoteBox() const { return m_defaultNote; }           // str_myfhd
    QCheckBox *noteAfterWaybillBox() const { return m_noteAfterWaybill; } // str_dylx
    QPushButton *saveButton() const { return m_save; }

private:
    ProgramSettings &m_settings;
    QComboBox *m_markPrinted = nullptr;
    QCheckBox *m_warnOtherAddress = nullptr;
    QCheckBox *m_stableCapture = nullptr;
    QComboBox *m_defaultWaybill = nullptr;
    QComboBox *m_defaultNote = nullptr;
    QCheckBox *m_noteAfterWaybill = nullptr;
    QPushButton *m_save = nullptr;
};

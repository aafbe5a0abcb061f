#pragma once

#include <QObject>

class QTimer;
class TFormmain;
class TGlobal;
class Tdbhouse;

// The capture program: its main window is the main program's window, kept off the screen, with
// the capture program's first showing (which connects to the order database of the main
// program's folder, str_exepath) and its one-shot capture timer tzzcj, whose tick runs the
// capture of the page dump (BitBtn18Click). Every way the program ends asks the application to
// end with an exit code: 0 after the run or one of its early stops, 1 after an error, which is
// shown in the failure box first.
class CaptureProgram : public QObject {
    Q_OBJECT
public:
    CaptureProgram(TFormmain &window, Tdbhouse &dbhouse, TGlobal &settings,
                   QObject *parent = nullptr);

    // Keeps the window off the screen: it is shown (so its first showing runs) but never drawn,
    // and placed above the screen.
    void FormCreate();
    // Shows the window once the message loop runs.
    void start();

    QTimer *tzzcj() const { return m_tzzcj; }
    // The capture timer's tick: runs the capture once.
    void tzzcjTimer();
    // The capture of the page dump; ends the program.
    void BitBtn18Click();

    static QString caption(); // "淘宝订单自动采集", set by the first showing

private:
    void FormShow();
    void showSettingsAndLists();
    void runCapture();
    void endProgram(int exitCode);

    TFormmain &m_window;
    Tdbhouse &m_dbhouse;
    TGlobal &m_settings;
    QTimer *m_tzzcj;
};

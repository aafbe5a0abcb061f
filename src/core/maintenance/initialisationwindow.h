#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;
class OrderDataModule;

// "系统初始化": empties the order data and the records, keeping the built-in default shop,
// and starts merge numbers again. All or nothing. The run is a job of the program: the window
// goes on painting its progress meanwhile and cannot be closed until the run has ended.
class InitialisationWindow : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { Progress, Start, Back };

    explicit InitialisationWindow(OrderDataModule &dataModule, QWidget *parent = nullptr);

    void initialise();
    void back();
    void reject() override; // not while the run goes on

private:
    void showRunning(bool running);

    OrderDataModule &m_dataModule;
    QProgressBar *m_progress;
    QPushButton *m_start;
    QPushButton *m_back;
};

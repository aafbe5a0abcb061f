#pragma once

#include <QDialog>

class QProgressBar;
class OrderDataModule;

// "系统初始化": empties the order data and the records, keeping the built-in default shop,
// and starts merge numbers again. All or nothing.
class InitialisationWindow : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { Progress, Start, Back };

    explicit InitialisationWindow(OrderDataModule &dataModule, QWidget *parent = nullptr);

    void initialise();
    void back();

private:
    OrderDataModule &m_dataModule;
    QProgressBar *m_progress;
};

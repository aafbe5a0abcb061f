#pragma once

#include <QDialog>

class QProgressBar;
class Tdbhouse;

// "系统初始化": empties the order data and the records, keeping the built-in default shop,
// and starts merge numbers again. All or nothing.
class TFormxtcsh : public QDialog {
    Q_OBJECT
public:
    explicit TFormxtcsh(Tdbhouse &dbhouse, QWidget *parent = nullptr);

    void spSkinButton12Click(); // "开始初始化"
    void spSkinButton1Click();  // "返回"

private:
    Tdbhouse &m_dbhouse;
    QProgressBar *m_pg1;
};

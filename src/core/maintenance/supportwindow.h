#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// "在线技术支持": opens the marketplaces' pages in the desktop's browser.
class TFormzxbz : public QDialog {
    Q_OBJECT
public:
    explicit TFormzxbz(QWidget *parent = nullptr);

    void spSkinButton2Click(); // the Taobao home page
    void spSkinButton3Click(); // the PaiPai home page
    void spSkinButton1Click(); // "返回"

private:
    // Opens an address; tells the user when the desktop could not.
    static void openPage(const QString &address);
};

#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// "在线技术支持": opens the marketplaces' pages in the desktop's browser.
class SupportWindow : public QDialog {
    Q_OBJECT
public:
    // The controls; their object names, captions and handlers are in the window's table.
    enum class Control { TaobaoButton, PaipaiButton, TaobaoLink, PaipaiLink, Back };

    explicit SupportWindow(QWidget *parent = nullptr);

    void openTaobaoHome();
    void openPaipaiHome();
    void back();

private:
    // Opens an address; tells the user when the desktop could not.
    static void openPage(const QString &address);
};

#pragma once

#include <QDialog>

class QPushButton;

// "IE菜单设置": adds or removes the browser's context-menu entry that hands a page to the
// capture program, and sets the browser version value that chooses the page layout.
class TFormIESZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormIESZ(QWidget *parent = nullptr);

    // Shows a new window owned by owner, modally, and frees it when it closes.
    static void open(QWidget *owner);

    void spSkinButton12Click(); // "加载IE右键菜单"
    void spSkinButton1Click();  // "删除IE右键菜单"
    void spSkinButton3Click();  // "设置为IE7以上"
    void spSkinButton4Click();  // "设置为IE7以下"

private:
    void setBrowserVersion(const QString &text, double version);
    QPushButton *addButton(const char *name, const QString &caption, void (TFormIESZ::*handler)());
};

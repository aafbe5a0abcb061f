#pragma once

#include <QDialog>

class QPushButton;

// "IE菜单设置": adds or removes the browser's context-menu entry that hands a page to the
// capture program, and sets the browser version value that chooses the page layout.
class BrowserSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The controls and pop-up menu items; their object names, captions and handlers are in the
    // window's table.
    enum class Control {
        AddMenuEntry,
        RemoveMenuEntry,
        NewerVersion,
        OlderVersion,
        Back,
        Hint,
        NewerVersionItem,
        OlderVersionItem
    };

    explicit BrowserSettingsDialog(QWidget *parent = nullptr);

    // Shows a new window owned by owner, modally, and frees it when it closes.
    static void open(QWidget *owner);

    void addMenuEntry();
    void removeMenuEntry();
    void setNewerVersion(); // version 7 and later
    void setOlderVersion(); // before version 7

private:
    void setBrowserVersion(const QString &text, double version);
};

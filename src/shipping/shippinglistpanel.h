#pragma once

#include <optional>

#include <QWidget>

#include "consignpagescript.h"

class ControlButtons;
class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class ShippingData;
class WebBrowser;

// The page "淘宝拍拍自动发货": the shipping list qzzfh in an editable grid with its commands,
// the shipping browser with the progress line, and the tabs under the list, of which it makes
// the batch tab; the other panels add theirs.
class ShippingListPanel : public QWidget {
    Q_OBJECT
public:
    // checkTab goes into the browser's tabs after the two browsers.
    ShippingListPanel(ShippingData &data, ControlButtons &buttons, QWidget *checkTab,
                      QWidget *parent);

    DataGrid *shippingGrid() const { return m_grid; }
    WebBrowser *browser() const { return m_browser; }
    WebBrowser *popupBrowser() const { return m_popupBrowser; }
    QTabWidget *browserTabs() const { return m_browserTabs; }
    QWidget *browserTab() const { return m_browserTab; }
    QWidget *popupTab() const { return m_popupTab; }
    QLabel *busyText() const { return m_busyText; }
    QProgressBar *gauge() const { return m_gauge; }
    QLabel *progressText() const { return m_progressText; }
    QTabWidget *lowerTabs() const { return m_lowerTabs; }
    QComboBox *shopBox() const { return m_shopBox; }
    QCheckBox *printedOnlyBox() const { return m_printedOnly; }
    QRadioButton *modeButton(ShippingMode mode) const { return m_modes[int(mode)]; }
    ShippingMode mode() const;
    // The list's cells open for editing, or not at all (during a command).
    void setListEditable(bool on);

    // The moving gauge with "正在处理数据，请稍等..." over the browser.
    void showBusy(bool busy);
    // The gauge of the popup browser's progress.
    void showPopupProgress(int progress, int progressMax);
    // The gauge of a browser's progress: hidden (nullopt) below 1 or for a maximum of 1 or
    // less, else the percentage.
    static std::optional<int> progressGauge(int progress, int progressMax);
    void showProgress(const QString &text);

private:
    QWidget *buildBrowserArea(QWidget *checkTab);
    QWidget *buildBatchTab(ControlButtons &buttons);

    DataGrid *m_grid = nullptr;
    WebBrowser *m_browser = nullptr;
    WebBrowser *m_popupBrowser = nullptr;
    QTabWidget *m_browserTabs = nullptr;
    QWidget *m_browserTab = nullptr;
    QWidget *m_popupTab = nullptr;
    QLabel *m_busyText = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_progressText = nullptr;
    QTabWidget *m_lowerTabs = nullptr;
    QComboBox *m_shopBox = nullptr;
    QCheckBox *m_printedOnly = nullptr;
    QRadioButton *m_modes[4] = {};
};

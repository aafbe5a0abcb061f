#pragma once

#include <QString>

class QObject;
class QWidget;
class ShippingWindow;

// Every named control of the auto-shipping window. Each keeps its object name (tests and
// screen readers find the controls by it); the one table of names, captions and handlers is
// in shippingwindow.cpp.
enum class ShippingControl {
    // The window and its two pages.
    Window,
    Pages,
    ShippingPage,
    LogPage,
    Log,
    // The shipping list, its commands and the shipping browser.
    ShippingList,
    SaveListEdits,
    MarkHeld,
    MarkUnshipped,
    MarkShipped,
    FindInList,
    ResetShipped,
    OpenShippingPage,
    Back,
    BusyText,
    Gauge,
    ProgressText,
    BrowserTabs,
    BrowserTab,
    Browser,
    PopupTab,
    PopupBrowser,
    // The tabs under the list and the batch tab.
    LowerTabs,
    ShopBox,
    AutoLogin,
    ManualLogin,
    QueryUnshipped,
    PrintedOnly,
    ModeOnline,
    ModeTimeLimited,
    ModeSelfArranged,
    ModeNoLogistics,
    ShipCurrent,
    ShipAll,
    // The pre-scanned number list and the number tabs.
    ScanPanel,
    ScanEdit,
    ShipScanned,
    ListMenuButton,
    ListMenu,
    DeleteNumber,
    ClearNumbers,
    HoldListed,
    NumberList,
    IncrementStart,
    IncrementNumbers,
    NumberedFrom,
    NumberedTo,
    UnnumberedFrom,
    UnnumberedTo,
    PickNumberedFrom,
    PickNumberedTo,
    PickUnnumberedFrom,
    PickUnnumberedTo,
    NumberedGroup,
    NumberedWaybill,
    QueryNumbered,
    ShipNumbered,
    UnnumberedGroup,
    QueryUnnumbered,
    ScanAndShip,
    ListOnly,
    // The barcode check.
    CheckTab,
    CheckGroup,
    CheckBarcode,
    CheckWaybill,
    GroupRows,
    CheckedRows,
};

struct ShippingControlInfo {
    ShippingControl control;
    const char *objectName;
    const char *caption; // empty for a control without one
    // The command a button or menu item runs; null for other controls.
    void (*handler)(ShippingWindow &window);
};

const ShippingControlInfo &shippingControl(ShippingControl control);
// The control's object name, and its caption as the user sees it.
QString objectNameOf(ShippingControl control);
QString captionOf(ShippingControl control);
// Gives a made control its object name; returns it.
template <typename Control> Control *named(ShippingControl control, Control *made)
{
    made->setObjectName(objectNameOf(control));
    return made;
}

#pragma once

#include <QString>

#include "controltable.h"

class QObject;
class QWidget;
class ShippingWindow;

// Every named control of the auto-shipping window. Each keeps its object name (tests find the
// controls by it); the one table of names, captions and handlers (controlTable) is in
// shippingwindow.cpp, where the panels reach it through the functions below.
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

// The window's control table: its commands are served by the panels and controllers the window
// holds, so a row's handler is a function of the window. Null for controls that run nothing.
using ShippingControlInfo =
    ControlInfo<ShippingWindow, ShippingControl, void (*)(ShippingWindow &)>;

// The control's object name, and its caption as the user sees it.
QString objectNameOf(ShippingControl control);
QString captionOf(ShippingControl control);
// Gives a made control its object name; returns it.
template <typename Control> Control *named(ShippingControl control, Control *made)
{
    made->setObjectName(objectNameOf(control));
    return made;
}

#pragma once

class BarcodeCheckPanel;
class CommandGuard;
class PackingStation;
class ScanBoxes;
class ShippingListController;
class ShippingData;

// The barcode check: a merge group is loaded by its number, its goods are checked by barcode
// or by hand, and a scanned waybill number ships the checked rows under that number.
class BarcodeCheckController {
public:
    BarcodeCheckController(ShippingData &data, CommandGuard &guard, ScanBoxes &scanBoxes,
                           PackingStation &station, BarcodeCheckPanel &panel,
                           ShippingListController &runs);

    void loadGroup();     // Enter in the merge-number box
    void checkBarcode();  // Enter in the barcode box
    void numberAndShip(); // Enter in the waybill box: number the checked rows and ship
    void checkRow();      // the current group row checked by hand
    void uncheckRow();    // the current checked row taken off
    // A shipment emptied the check: so do its boxes, and the next parcel's merge number is
    // expected.
    void clearBoxes();

private:
    ShippingData &m_data;
    CommandGuard &m_guard;
    ScanBoxes &m_scanBoxes;
    PackingStation &m_station;
    BarcodeCheckPanel &m_panel;
    ShippingListController &m_runs;
};

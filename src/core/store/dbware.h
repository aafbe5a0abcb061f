#pragma once

#include <QString>
#include <QtGlobal>

// Program-wide state that the print flow, the waybill-number dialogs, the captures and the
// windows hand to one another. One instance, reached through dbware().
struct DbWare {
    // What the open print preview prints, so that printing writes back the right thing.
    enum class PrintKind : quint8 { DeliveryNote = 0, Waybill = 1 };

    // The fields of the last parsed multi-item order.
    struct ParsedOrder {
        QString address;
        QString province;
        QString receiverName;
        QString mobile;
        QString phone;
        QString city;
        QString district;
        QString postcode;
        QString buyerName;
        QString buyerChoice;
        QString courier;
        QString orderNumber;
        QString dealTime;
        QString dealDate;
    };

    // Capture paging.
    qint32 currentPage = 1;
    qint32 allPagesCounter = 0;
    bool nextPageSeen = false;
    bool morePageLinks = false;
    qint32 capturePageLimit = 30;
    bool captureStop = false;
    qint32 paipaiPageNumber = 0;

    // Order list and records windows.
    bool listTabsEntered = false;
    bool productPicked = false;
    bool lineEditorAddMode = false;
    bool lineEditorEditMode = false;
    bool senderRecordAddMode = false;
    bool mainWindowShown = false;
    bool backupFromMenu = false;

    // Waybill numbers and printing.
    bool waybillNumberEntered = false;
    QString enteredWaybillNumber;
    bool continuousNumbering = false;
    qint32 waybillNumberIncrement = 1;
    qint32 nextWaybillNumber = 0;
    qint32 waybillRowCounter = 1;
    QString startWaybillNumber;
    QString waybillNumberPrefix;
    QString waybillNumberTail;
    QString paddedWaybillTail;
    PrintKind printKind = PrintKind::DeliveryNote;
    QString printCourierName;

    // Automatic shipping.
    bool timeLimitedLogisticsAvailable = false;

    // Multi-item order parsing.
    bool multiItemOrder = false;
    QString multiItemBlockText;
    ParsedOrder parsed;
    QString paipaiMultiItemBlockText;

    // Browser version; chooses the multi-item parser and the shipping page's courier ranking.
    double ieVersion = 8.0;

    // Back to the start values (tests).
    void reset() { *this = DbWare(); }
};

DbWare &dbware();

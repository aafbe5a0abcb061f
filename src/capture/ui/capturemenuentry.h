#pragma once

#include <QString>

class WebBrowser;
struct PageDump;

// The entry of the embedded browser's context menu that hands the page the seller is on to the
// capture program: it writes the page dump into the capture folder and starts qmvcj, which
// stores the page's orders and brings the main program to the front.
class CaptureMenuEntry {
public:
    // The entry's text, as it is registered.
    static QString name();

    // Adds the entry to the browser's context menu, offered while its registry key exists. A
    // failure of the entry is shown in the failure box.
    static void install(WebBrowser *browser);

    // What picking the entry does. Throws DumpFileError when the dump cannot be written and
    // std::runtime_error when the capture program cannot be started.
    static void handOver(const PageDump &page);

    // The capture program: qmvcj of the capture folder. It runs in its own folder.
    static QString captureProgram();
};

#pragma once

#include <functional>

class DataSet;
class QObject;

// Commands on the order list that need to know whether it has rows, or which row is current,
// start here. A list still arriving with no row read yet would read its slices on the
// window's thread until the first came (seconds on a tab of today's orders among a million):
// the command waits for the first row from the event loop instead, the window answering
// meanwhile, and runs once it is known. One command waits at a time.
class ListRowsGate {
public:
    // Runs command at once when the list's rows are known, else once they are, through the
    // handler guard then. Nothing runs when another command waits already, or once context
    // is gone.
    static void run(DataSet &list, QObject *context, std::function<void()> command);
};

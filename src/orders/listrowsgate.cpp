#include "listrowsgate.h"

#include <memory>

#include "dataset.h"
#include "handlerguard.h"

void ListRowsGate::run(DataSet &list, QObject *context, std::function<void()> command)
{
    // Run at once, failures reach the caller's guard; run from the event loop, they are shown
    // there.
    auto later = std::make_shared<bool>(false);
    list.whenRowsKnown(context, [command = std::move(command), later] {
        if (*later)
            guarded(command);
        else
            command();
    });
    *later = true;
}

/*
 * Holds one shared, resettable set of timing values.
 */
#include "intervals.h"

Intervals &Intervals::current()
{
    static Intervals intervals;
    return intervals;
}

void Intervals::restoreDefaults()
{
    current() = Intervals();
}

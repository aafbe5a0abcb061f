/*
 * Counts live UnattendedRun objects in a plain int; nested runs just raise the count, and isGoing
 * holds while any of them exists.
 */
#include "unattendedrun.h"

namespace {

int runsGoing = 0;

} // namespace

UnattendedRun::UnattendedRun()
{
    ++runsGoing;
}

UnattendedRun::~UnattendedRun()
{
    --runsGoing;
}

bool UnattendedRun::isGoing()
{
    return runsGoing > 0;
}

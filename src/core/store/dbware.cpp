#include "dbware.h"

// Created on first use and shared by every caller afterwards.
DbWare &dbware()
{
    static DbWare state;
    return state;
}

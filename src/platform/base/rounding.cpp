#include "rounding.h"

#include <cmath>

#include <QtGlobal>

double RoundTo(int decimals, double value)
{
    decimals = qBound(0, decimals, 9);
    qint64 factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    const long double product = static_cast<long double>(value) * factor;
    // llrintl rounds in the current mode, which is to nearest with ties to even.
    const long long rounded = std::llrint(product);
    return static_cast<double>(static_cast<long double>(rounded) / factor);
}

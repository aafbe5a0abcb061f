#pragma once

#include <functional>
#include <optional>

#include <QString>

// A product chosen in the product records window.
struct PickedProduct {
    QString name;  // cpmc
    QString model; // xhgg
};

// Shows the product records window modally; the product picked, or nothing when it was closed
// without one. The window leaves the data module's productRecords on the picked row.
using ProductPicker = std::function<std::optional<PickedProduct>()>;

#pragma once

#include <memory>

class OrderEditing;
class OrderListController;
class MainWindow;
class ProgramSettings;
class OrderDataModule;

// The modules of the main program, installed on its main window the one way the program and
// its assembly test both use. Made before the window's openDatabaseAndList(): the order list page
// is part of the window, and made while the list is still closed its grids take the start-up list
// once instead of each laying out its rows on creation. install() adds the rest afterwards.
class ProgramModules {
public:
    ProgramModules(MainWindow &frame, ProgramSettings &settings, OrderDataModule &dataModule);
    ~ProgramModules();
    ProgramModules(const ProgramModules &) = delete;
    ProgramModules &operator=(const ProgramModules &) = delete;

    OrderListController &orderList() const { return *m_orderList; }
    // Installs every other module; the window's openDatabaseAndList() has run. First removes
    // what a killed run left of a backup or group statistics.
    void install();

private:
    MainWindow &m_frame;
    ProgramSettings &m_settings;
    OrderDataModule &m_dataModule;
    std::unique_ptr<OrderListController> m_orderList;
    std::unique_ptr<OrderEditing> m_orderEditing; // goes before the order list
};

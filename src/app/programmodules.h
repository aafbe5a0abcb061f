#pragma once

#include <memory>

class OrderEditing;
class OrderListController;
class MainWindow;
class TGlobal;
class Tdbhouse;

// The modules of the main program, installed on its main window the one way the program and
// its assembly test both use. Made before the window's FormCreate(): the order list page is
// part of the window, and made while the list is still closed its grids take the start-up list
// once instead of each laying out its rows on creation. install() adds the rest afterwards.
class ProgramModules {
public:
    ProgramModules(MainWindow &frame, TGlobal &settings, Tdbhouse &dbhouse);
    ~ProgramModules();
    ProgramModules(const ProgramModules &) = delete;
    ProgramModules &operator=(const ProgramModules &) = delete;

    OrderListController &orderList() const { return *m_orderList; }
    // Installs every other module; the window's FormCreate() has run.
    void install();

private:
    MainWindow &m_frame;
    TGlobal &m_settings;
    Tdbhouse &m_dbhouse;
    std::unique_ptr<OrderListController> m_orderList;
    std::unique_ptr<OrderEditing> m_orderEditing; // goes before the order list
};

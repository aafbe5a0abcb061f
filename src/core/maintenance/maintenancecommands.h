#pragma once

class MainWindow;

// The maintenance commands on the main window: template import, backup, initialisation and
// the support window.
namespace MaintenanceCommands {
void install(MainWindow &frame);
} // namespace MaintenanceCommands

#pragma once

class TFormmain;

// The maintenance commands on the main window: template import, backup, initialisation and
// the support window.
namespace MaintenanceCommands {
void install(TFormmain &frame);
} // namespace MaintenanceCommands

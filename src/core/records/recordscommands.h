#pragma once

class MainWindow;

// The records windows' commands on the main window: the sender list from the menu, and the
// shop's sender record from the toolbar and from the button beside the shop box.
namespace RecordsCommands {
void install(MainWindow &frame);
} // namespace RecordsCommands

#pragma once

#include <functional>

class QString;
class QTimer;
class QWidget;

// Watches for a visible top-level widget of the object name and runs the action on it once,
// from the event loop of whatever modal window is open meanwhile. Returns the watching timer
// (it deletes itself after the action) so that a caller can stop it when the window never
// shows.
QTimer *whenTopLevelShown(const QString &name, std::function<void(QWidget *)> action);

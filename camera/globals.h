#pragma once
// The process-wide objects, constructed before main() in this order and destroyed in reverse:
// the camera client (its clock starts), the serial port (closed), the camera lock held by every
// wrapper for a whole camera operation, and the window's busy lock (only ever try-locked on the
// GUI thread).

#include "serialport.h"
#include "trakeye.h"

#include <QMutex>

extern Trakeye camera;
extern SerialPort serialPort;
extern QMutex cameraMutex;
extern QMutex busyMutex;

#include "globals.h"

// One translation unit, so the construction order is the order of definition.
Trakeye camera;
SerialPort serialPort;
QMutex cameraMutex;
QMutex busyMutex;

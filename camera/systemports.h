#pragma once
// The machine's own serial ports, by their kernel names ("ttyUSB0", "ttyS0"), read from sysfs
// the way Qt Serial Port lists them through udev on Linux, so a program that only needs the names
// (the tool) loads neither Qt Serial Port nor libudev.

#include <QStringList>

// Every tty with a parent device (a UART, a USB adapter, a modem), an 8250 UART only when its
// hardware answers, and of the ttys without one only Bluetooth RFCOMM ports (rfcomm0..255),
// tty0tty null modems (tnt...) and USB gadget serial ports (ttyGS...); in the order of their
// device paths.
QStringList systemSerialPortNames();

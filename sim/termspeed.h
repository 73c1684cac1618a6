#pragma once
// The line speed set on a terminal, read with the Linux termios2 interface so that any rate
// (not only the standard ones) is reported in bits per second.
namespace sim {
int terminalSpeed(int fd); // 0 when it cannot be read
}

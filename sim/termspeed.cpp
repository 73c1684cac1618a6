#include "termspeed.h"

// <asm/termbits.h> clashes with <termios.h>, so this file includes nothing else.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

int terminalSpeed(int fd)
{
    struct termios2 settings;
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return int(settings.c_ospeed);
}

} // namespace sim

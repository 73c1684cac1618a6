// A stand-in for a test that starts a virtual camera and is then killed: it starts one through
// SimProcess, prints "camera PID LINK" and waits to be killed.

#include "simprocess.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    SimProcess sim;
    if (!sim.started())
        return 1;
    std::printf("camera %lld %s\n", static_cast<long long>(sim.process.processId()), qPrintable(sim.link()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

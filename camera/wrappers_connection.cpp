#include "wrappers.h"

#include "globals.h"

#include <QMutexLocker>

// Each wrapper holds cameraMutex for the whole operation and returns its result unchanged.
// The connection wrappers; the others are in wrappers.cpp.

int cameraIdle()
{
    QMutexLocker lock(&cameraMutex);
    return camera.idleCamera();
}

int cameraAttach()
{
    QMutexLocker lock(&cameraMutex);
    return camera.attach();
}

int cameraBegin()
{
    QMutexLocker lock(&cameraMutex);
    return camera.begin();
}

int cameraReset()
{
    QMutexLocker lock(&cameraMutex);
    return camera.reset();
}

int cameraEnd()
{
    QMutexLocker lock(&cameraMutex);
    return camera.end();
}

int cameraGetVersion()
{
    QMutexLocker lock(&cameraMutex);
    return camera.getVersion();
}

int cameraSleepLightly()
{
    QMutexLocker lock(&cameraMutex);
    return camera.sleepLightly();
}

int cameraSleepDeeply()
{
    QMutexLocker lock(&cameraMutex);
    return camera.sleepDeeply();
}

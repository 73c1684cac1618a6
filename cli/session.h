#pragma once
// One connection to the camera for the length of one command: chooses and opens the port,
// configures it as the window does and attaches to the camera, keeping its settings (begin with
// its reset only when the camera does not answer at its connection speed, or with --reset);
// finish() (or the destructor) runs end and closes the port. Camera operations go through the wrappers of camera/wrappers.h in between.

#include "wiresession.h"

#include <QString>

#include <functional>

struct Options {
    QString port;  // --port, empty for "the only port there is"
    bool trace = false;
    bool reset = false; // --reset: always the full begin, which resets the camera
    QString record;     // --record: the session file, empty for none
};

class Session
{
public:
    explicit Session(const Options &options);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the port and begins the connection. On failure the message has been written and the
    // exit status is returned; 0 on success.
    int open();
    // Ends the connection and closes the port. Returns the exit status: 0, or 1 when end failed.
    int finish();
    // finish() on another thread while `work` (what is left to do with data already received: a
    // listing to print, an image to write) runs on this one, so the end's pauses on the line cost
    // no time of their own. Returns finish()'s status when it failed, else work's.
    int finishWhile(const std::function<int()> &work);

private:
    // The exit status for a network camera's failed begin, with its message written; -1 when it
    // is reported as any camera failure.
    int networkBeginFailure(const QString &name);

    Options options;
    WireSessionRecorder recorder;
    bool portOpen = false;
    bool connected = false;
};

// Reports a failed camera operation ("trakeye: what: text of the code") and returns exit status 1.
int cameraFailure(const QString &what, int code);

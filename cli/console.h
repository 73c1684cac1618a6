#pragma once
// Standard output and standard error of the tool. Results go to standard output; messages,
// the byte trace and the progress bar share standard error under one lock, so a message never
// lands in the middle of a trace line. The port's trace handler only queues the traced bytes; a
// writer thread of its own writes them, so a blocked standard error (a paused pager) never
// holds up the port: once the queue is full, bytes are dropped and counted instead.

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace console {

// Exit statuses of the tool. 4 to 6 are a network camera's connection: its host name does not
// resolve, nothing accepts connections at its address (or none came about in time), its server
// accepted the connection and then said nothing.
enum Status { Success = 0, Failure = 1, Usage = 2, ListingCut = 3, HostNotFound = 4, Refused = 5, Silent = 6 };

// Standard output is buffered (64 KiB): a listing is written in a few large writes and flushed at
// its end; stream packets and call results are flushed one by one only where someone watches
// them come (a terminal, or --line-buffered for a pipe). Whatever is buffered is written before
// the program ends, also on Ctrl-C or SIGTERM: setUpOutput() installs handlers for both that
// flush and then end the program by the signal as before (a second signal ends it at once).
void setUpOutput(bool lineBuffered);

// Writes bytes to standard output unchanged. False once standard output has failed (a closed
// pipe, a full disk).
bool out(const QByteArray &bytes);
bool outLine(const QByteArray &line); // line plus '\n', buffered
// Line plus '\n', flushed where it is watched. `timely` (stream packets): flushed anyway once
// the last flush is 200 ms old, so a pipe sees a slow stream as it comes and a reader that has
// gone away (`| head`) is noticed.
bool outLiveLine(const QByteArray &line, bool timely = false);
bool flushOut();
// The first error standard output reported (an errno value), or 0 while it works.
int outputError();
// After Ctrl-C: a write that the signal cut short (its reader had stopped reading) is given up.
// The bytes standard output still holds are dropped and the interruption is not an error, so the
// program ends at once and with success. Otherwise the buffered bytes are written, into a pipe
// only as far as it takes them without waiting.
void dropInterruptedOutput();

// "trakeye: " + text on standard error, on a line of its own.
void message(const QString &text);
// Text written to standard error as is (help-like listings).
void error(const QByteArray &bytes);

// Whether standard error is a terminal (progress bar).
bool errorIsTerminal();

// Progress bar line on standard error ('\r' redraws it); clearProgress() removes it.
void progress(const QByteArray &line);
void clearProgress();

// The byte trace ("--trace"): every block sent (Sent) or received, queued for the writer
// thread, which startTrace() starts. trace() never blocks on standard error.
enum class Direction { Sent, Received };
void startTrace();
void trace(Direction direction, const QByteArray &bytes);
// Writes out the queued trace, ends an open trace line, reports dropped bytes and stops the
// writer; called before the program ends.
void endTrace();

} // namespace console

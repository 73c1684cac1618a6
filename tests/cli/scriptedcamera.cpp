/*
 * Plays the camera's side of a serial dialogue from two threads. The reader splits the client's
 * bytes into lines at carriage returns and decides on an answer, which passes through an outbox to
 * the writer. One mutex guards the logs, queues and flags; the writer releases it while it sleeps
 * or writes, so input is still taken in during a long reply. Shutdown needs a signal for each
 * thread: a flag with a wake-up for the writer, a byte in a pipe for the reader.
 */
#include "scriptedcamera.h"

#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

ScriptedCamera::ScriptedCamera(const QByteArray &firmware) : firmware(firmware)
{
    char name[128] = {};
    if (openpty(&masterFd, &slaveFd, name, nullptr, nullptr) != 0)
        qFatal("openpty failed: %s", strerror(errno));
    slavePath = QString::fromLocal8Bit(name);
    // In raw mode the terminal does not echo replies back to the reader as if the client had
    // written them, and carriage returns reach the client unchanged.
    struct termios mode;
    tcgetattr(slaveFd, &mode);
    cfmakeraw(&mode);
    tcsetattr(slaveFd, TCSANOW, &mode);
    int fds[2];
    if (pipe(fds) != 0)
        qFatal("pipe failed");
    wakeRead = fds[0];
    wakeWrite = fds[1];
    reader = std::thread([this] { readLoop(); });
    writer = std::thread([this] { writeLoop(); });
}

ScriptedCamera::~ScriptedCamera()
{
    {
        // Set under the mutex, so the writer cannot miss the wake-up between testing the flag and
        // waiting.
        QMutexLocker lock(&mutex);
        stopping = true;
        outboxChanged.wakeAll();
    }
    const char stop = 0;
    (void)!::write(wakeWrite, &stop, 1);
    // Both threads must end before their descriptors are closed; a writer in a delay sleeps it out
    // first.
    reader.join();
    writer.join();
    ::close(masterFd);
    ::close(slaveFd);
    ::close(wakeRead);
    ::close(wakeWrite);
}

void ScriptedCamera::setFirmware(const QByteArray &text)
{
    QMutexLocker lock(&mutex);
    firmware = text;
}

void ScriptedCamera::setAnswerBegin(bool on)
{
    QMutexLocker lock(&mutex);
    answerBegin = on;
}

void ScriptedCamera::queueReply(const QByteArray &bytes)
{
    queueReply(Reply{Part{bytes, 0}});
}

// Replies go to commands by order of arrival, not by content. Queue one before its command is
// sent: a command that finds the list empty gets no answer, and a late reply goes to the next.
void ScriptedCamera::queueReply(const Reply &parts)
{
    QMutexLocker lock(&mutex);
    replies.append(parts);
}

QByteArray ScriptedCamera::written() const
{
    QMutexLocker lock(&mutex);
    return all;
}

QStringList ScriptedCamera::commands() const
{
    QMutexLocker lock(&mutex);
    return commandLog;
}

int ScriptedCamera::idleCount() const
{
    QMutexLocker lock(&mutex);
    return idles;
}

void ScriptedCamera::readLoop()
{
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{masterFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        // A wake-up without input, such as a hang-up, can recur at once; the pause keeps the loop
        // from spinning.
        if (!(fds[0].revents & POLLIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const ssize_t count = ::read(masterFd, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        QMutexLocker lock(&mutex);
        all.append(buffer, int(count));
        // Counted before the writer can take an answer to this chunk, so a chunk does not
        // interrupt its own answer.
        ++reads;
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] == '\r') {
                handleLine(partialLine);
                partialLine.clear();
            } else if (buffer[i] != '\0') {
                partialLine += buffer[i];
            }
        }
    }
}

void ScriptedCamera::writeLoop()
{
    for (;;) {
        Reply parts;
        quint64 readsAtStart = 0;
        {
            QMutexLocker lock(&mutex);
            while (outbox.isEmpty() && !stopping)
                outboxChanged.wait(&mutex);
            if (stopping)
                return;
            parts = outbox.takeFirst();
            readsAtStart = reads;
        }
        for (const Part &part : parts) {
            if (part.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(part.delayMs));
            {
                // Like the camera, anything the client sends interrupts a reply still going
                // (a stream).
                QMutexLocker lock(&mutex);
                if (stopping)
                    return;
                // Tested between parts: a part once begun is not cut short by input, and a change
                // drops the parts left but not later replies in the outbox.
                if (reads != readsAtStart)
                    break;
            }
            const char *data = part.bytes.constData();
            qsizetype left = part.bytes.size();
            while (left > 0) {
                const ssize_t done = ::write(masterFd, data, size_t(left));
                if (done < 0) {
                    if (errno == EINTR || errno == EAGAIN) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        continue;
                    }
                    break;
                }
                data += done;
                left -= done;
            }
        }
    }
}

// The order of the tests matters: GV and RS return before the queue, so they use up no queued
// reply. With answerBegin off, BM and DM 0 fall through and take one.
void ScriptedCamera::handleLine(const QByteArray &line)
{
    auto send = [this](const QByteArray &bytes) {
        outbox.append(Reply{Part{bytes, 0}});
        outboxChanged.wakeAll();
    };
    if (line.isEmpty()) {
        if (switchPending && answerBegin)
            send("ACK\r:");
        switchPending = false;
        return;
    }
    switchPending = false;
    if (line == "GV") {
        ++idles;
        char version[32];
        int major = 0, minor = 0;
        // Text "1.3" is read as 1 and 3 and answered as v1.03, while the reset banner carries the
        // text as it stands.
        std::sscanf(firmware.constData(), "%1d.%2d", &major, &minor);
        std::snprintf(version, sizeof version, "%d.%02d", major, minor);
        send(QByteArray(":ACK\rTrakeye v") + version + "\r:");
        return;
    }
    commandLog.append(QString::fromLatin1(line));
    // The count runs on across attempts, even with answerBegin off, so an attempt with fewer than
    // three resets shifts which later one is answered.
    if (line == "RS") {
        // begin resets at its fast speed, at 115200 and at 19200; only the last one is heard.
        if (++resets % 3 == 0 && answerBegin)
            send("\rTrakeye v" + firmware + " scripted camera\r:");
        return;
    }
    if (answerBegin && line.startsWith("BM ")) {
        send("ACK\r");
        switchPending = true;
        return;
    }
    if (answerBegin && line == "DM 0") {
        send("ACK\r:");
        return;
    }
    if (!replies.isEmpty()) {
        outbox.append(replies.takeFirst());
        outboxChanged.wakeAll();
    }
}

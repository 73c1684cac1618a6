#pragma once
// ScriptedCamera: a scripted camera on the master side of a pseudo-terminal for clients in
// another process (the command-line tool run as a child). It learns nothing from the client's
// port object, so it does not track line speeds: it answers the begin sequence by its shape
// (the third reset of each attempt gets the banner, "BM" gets "ACK" and the CR after it "ACK"
// and the prompt, "DM 0" gets "ACK" and the prompt), the idle step ("GV") with the echo the
// client waits for, and every other command with the next queued reply, or not at all. Whatever the client
// sends interrupts the rest of a reply still being sent, as a stream is interrupted.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <thread>

class ScriptedCamera
{
public:
    struct Part {
        QByteArray bytes;
        int delayMs = 0; // pause before the bytes are sent
    };
    using Reply = QList<Part>;

    explicit ScriptedCamera(const QByteArray &firmware = "1.02");
    ~ScriptedCamera();
    ScriptedCamera(const ScriptedCamera &) = delete;
    ScriptedCamera &operator=(const ScriptedCamera &) = delete;

    QString portPath() const { return slavePath; }

    void setFirmware(const QByteArray &text); // version text of the banner ("1.02", "1.3")
    void setAnswerBegin(bool on);             // answer the begin sequence (default on)
    void queueReply(const QByteArray &bytes);
    void queueReply(const Reply &parts);

    QByteArray written() const; // every byte the client wrote
    // Command lines (NUL bytes dropped; empty lines and "GV" left out), in order.
    QStringList commands() const;
    int idleCount() const; // "GV" lines received

private:
    void readLoop();
    void writeLoop();
    void handleLine(const QByteArray &line); // mutex held

    int masterFd = -1;
    int slaveFd = -1; // kept open so the master never sees a hang-up between clients
    int wakeRead = -1;
    int wakeWrite = -1;
    QString slavePath;
    std::thread reader;
    std::thread writer;

    mutable QMutex mutex;
    QWaitCondition outboxChanged;
    QByteArray firmware;
    bool answerBegin = true;
    bool stopping = false;
    bool switchPending = false; // "BM" seen, its CR at the new speed not yet
    int resets = 0;
    int idles = 0;
    quint64 reads = 0; // reads from the client, to interrupt a reply in progress
    QByteArray all;
    QByteArray partialLine;
    QStringList commandLog;
    QList<Reply> replies; // for commands, in order
    QList<Reply> outbox;  // to send, in order
};

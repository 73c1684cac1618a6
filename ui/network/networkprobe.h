#pragma once
// NetworkProbe: whether a lost network camera's server takes connections again, asked without
// blocking the window: one connection attempt at a time, closed as soon as it is made (nothing is
// sent). present() answers from the last attempt and starts the next one.

#include <QObject>
#include <QString>

class QTcpSocket;

class NetworkProbe : public QObject
{
    Q_OBJECT

public:
    explicit NetworkProbe(QObject *parent = nullptr);

    bool present(const QString &url);

private:
    void finished(bool reached);

    QTcpSocket *socket;
    QString probing; // the URL of the attempt in flight, empty when none
    QString lastUrl;
    bool lastReached = false;
};

#pragma once
// Checking the words of a command line. A usage error is thrown as UsageError and reported by
// main() with exit status 2, before the port is opened.

#include <QByteArray>
#include <QString>

#include <stdexcept>

class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A decimal integer (optional sign); throws for anything else. `what` names it in the message.
int intArgument(const QByteArray &word, const QString &what);
// As intArgument, and within [minimum, maximum].
int intArgument(const QByteArray &word, const QString &what, int minimum, int maximum);
// A name or text for a camera command, passed on unchanged. The camera reads it between double
// quotes, so a double quote (which would end it early) is refused, and so is every control
// character: a carriage return would end the command and start another one, and the camera
// drops the others (a line feed), so it would act on another name than the one given.
QByteArray textArgument(const QByteArray &word, const QString &what);

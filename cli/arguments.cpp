/*
 * Turns command-line words into checked numbers and texts, throwing at the first word that does
 * not qualify, so callers need no error path of their own.
 */
#include "arguments.h"

int intArgument(const QByteArray &word, const QString &what)
{
    bool ok = false;
    const int value = word.toInt(&ok, 10);
    if (!ok)
        throw UsageError(QStringLiteral("%1: \"%2\" is not a whole number")
                             .arg(what, QString::fromLocal8Bit(word)));
    return value;
}

int intArgument(const QByteArray &word, const QString &what, int minimum, int maximum)
{
    const int value = intArgument(word, what);
    if (value < minimum || value > maximum)
        throw UsageError(QStringLiteral("%1: %2 is outside %3..%4").arg(what).arg(value).arg(minimum).arg(maximum));
    return value;
}

QByteArray textArgument(const QByteArray &word, const QString &what)
{
    // Tested ahead of the loop, which would refuse it too, to give this character its own message.
    if (word.contains('\r'))
        throw UsageError(QStringLiteral("%1: a carriage return cannot be sent inside a camera command").arg(what));
    for (const char c : word) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast keeps non-ASCII names usable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            throw UsageError(QStringLiteral("%1: the control character \\x%2 cannot be sent inside a camera command")
                                 .arg(what)
                                 .arg(byte, 2, 16, QLatin1Char('0')));
    }
    if (word.contains('"'))
        throw UsageError(QStringLiteral("%1: a double quote cannot be sent inside the camera's quoted names and texts").arg(what));
    return word;
}

#pragma once
// The camera's "ERR" lines. The host identifies an error line by the signed sum of all its bytes,
// so each readable message is padded with blanks and one final check character until the sum of
// the whole line is the one that selects its result code.

#include <QByteArray>
#include <QList>

namespace sim {

struct ErrorText {
    int code;       // result code the host derives from the line (-10 to -27)
    int sum;        // signed byte sum of the whole line
    QByteArray line; // the line without its CR
};

// Every error line the camera can send; -23 has two (the name already exists / is already used).
const QList<ErrorText> &errorTexts();
// The line for a code (the first one for -23); empty for a code outside -10..-27.
QByteArray errorLine(int code);
// The signed byte sum of a line.
int signedByteSum(const QByteArray &line);
// Pads "ERR " + message to the wanted sum; empty when the message is already too long for it.
QByteArray paddedErrorLine(const QByteArray &message, int sum);

} // namespace sim

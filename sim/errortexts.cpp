/*
 * Builds the table of error lines once, on first use, and looks lines up in it by code.
 * errorTexts() passes each row through paddedErrorLine(), which measures the bare message with
 * signedByteSum() and fills the gap to the wanted sum. errorLine() takes the first match, so the
 * order of rows with the same code matters.
 */
#include "errortexts.h"

namespace sim {

int signedByteSum(const QByteArray &line)
{
    int sum = 0;
    // The cast makes bytes from 0x80 up count as negative on platforms where char is unsigned too.
    for (char c : line)
        sum += static_cast<signed char>(c);
    return sum;
}

QByteArray paddedErrorLine(const QByteArray &message, int sum)
{
    QByteArray line = "ERR " + message;
    int rest = sum - signedByteSum(line);
    // Blanks (32) and one check character from '!' to '@' (33..64) reach every sum from 33 up.
    if (rest < 33)
        return {};
    // For "Is dir" and 1141 the bare line sums to 804 and leaves 337. The check character is 33 +
    // 304 % 32 = 49 ('1'), and the remaining 288 make 9 blanks.
    const int check = 33 + (rest - 33) % 32;
    line.append(QByteArray((rest - check) / 32, ' '));
    line.append(static_cast<char>(check));
    return line;
}

const QList<ErrorText> &errorTexts()
{
    static const QList<ErrorText> texts = [] {
        struct Row { int code; int sum; const char *message; };
        static const Row rows[] = {
            {-10, 2237, "Camera bus error"},
            {-11, 2534, "Sensor bus error"},
            {-12, 1456, "I/O error"},
            {-13, 2368, "FS corrupted"},
            {-14, 2609, "FS unsupported"},
            {-15, 1872, "No card found"},
            {-16, 1679, "Disk full"},
            {-17, 1707, "Dir full"},
            {-18, 1910, "Bad target name"},
            {-19, 2219, "Bad path name"},
            {-20, 2228, "Access denied"},
            {-21, 2226, "Cannot modify"},
            {-22, 1730, "Not found"},
            {-23, 2148, "Already exists"},
            {-23, 2263, "Name already used"},
            {-24, 2464, "Dir link missing"},
            {-25, 2168, "Dir not empty"},
            {-26, 1706, "Not a dir"},
            {-27, 1141, "Is dir"},
        };
        QList<ErrorText> list;
        for (const Row &row : rows)
            list.append({row.code, row.sum, paddedErrorLine(row.message, row.sum)});
        return list;
    }();
    return texts;
}

QByteArray errorLine(int code)
{
    for (const ErrorText &text : errorTexts())
        if (text.code == code)
            return text.line;
    return {};
}

} // namespace sim

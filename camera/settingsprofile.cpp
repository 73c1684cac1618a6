#include "settingsprofile.h"

#include "linefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <array>
#include <cmath>

#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SettingsProfile", text);
}

// One key of the file: its section and name, and the member it holds (a switch, or a number
// with the range the camera accepts).
struct Field {
    // Exactly one of flag and number is set, and readers of the table test flag to tell which kind
    // they hold. Both point into the profile the table was built from, so a Field must not be used
    // after that profile is gone. The range has meaning only for a number.
    const char *section;
    const char *key;
    bool *flag = nullptr;
    int *number = nullptr;
    int minimum = 0, maximum = 0;
};

Field flag(const char *section, const char *key, bool &member)
{
    return {section, key, &member};
}

Field number(const char *section, const char *key, int &member, int minimum, int maximum)
{
    return {section, key, nullptr, &member, minimum, maximum};
}

// Both servos get the same key names and differ only by section, so position becomes
// "pan.position" for one and "tilt.position" for the other.
void addServo(std::vector<Field> &fields, const char *section, ServoProfile &servo)
{
    fields.push_back(flag(section, "servo", servo.enabled));
    fields.push_back(number(section, "position", servo.position, 750, 2250));
    fields.push_back(flag(section, "automatic", servo.automatic));
    fields.push_back(flag(section, "reversed", servo.reversed));
    fields.push_back(number(section, "proportionalGain", servo.proportionalGain, 0, 1000));
    fields.push_back(number(section, "derivativeGain", servo.derivativeGain, 0, 1000));
    fields.push_back(flag(section, "pinOutput", servo.pinOutput));
    fields.push_back(flag(section, "pinHigh", servo.pinHigh));
}

// The file's keys, bound to one profile. Reading and writing both walk this table, so a key
// cannot be written without being read back.
std::vector<Field> fieldsOf(SettingsProfile &p)
{
    // A new member of the profile needs a row here. Without one it is neither saved nor loaded,
    // and operator==, which compares the JSON texts, ignores it. A new row also makes its key
    // required, so files written before it are refused as incomplete.
    std::vector<Field> f = {
        flag("camera", "automaticGain", p.automaticGain),
        flag("camera", "automaticWhiteBalance", p.automaticWhiteBalance),
        flag("camera", "horizontalMirror", p.horizontalMirror),
        flag("camera", "verticalFlip", p.verticalFlip),
        flag("camera", "blackAndWhite", p.blackAndWhite),
        flag("camera", "negative", p.negative),
        flag("camera", "testMode", p.testMode),
        flag("camera", "yCbCr", p.yCbCr),
        number("camera", "brightness", p.brightness, -127, 127),
        number("camera", "contrast", p.contrast, -31, 31),
        number("trackingWindow", "xMin", p.window[0], 0, 159),
        number("trackingWindow", "yMin", p.window[1], 0, 119),
        number("trackingWindow", "xMax", p.window[2], 0, 159),
        number("trackingWindow", "yMax", p.window[3], 0, 119),
        number("thresholds", "redMin", p.thresholds[0], 0, 255),
        number("thresholds", "redMax", p.thresholds[1], 0, 255),
        number("thresholds", "greenMin", p.thresholds[2], 0, 255),
        number("thresholds", "greenMax", p.thresholds[3], 0, 255),
        number("thresholds", "blueMin", p.thresholds[4], 0, 255),
        number("thresholds", "blueMax", p.thresholds[5], 0, 255),
        number("filters", "noiseFilter", p.noiseFilter, 0, 255),
        flag("filters", "invertedFilter", p.invertedFilter),
        flag("modes", "pollMode", p.pollMode),
        flag("modes", "switchingMode", p.switchingMode),
        flag("modes", "lineMode", p.lineMode),
        flag("modes", "histogramTracking", p.histogramTracking),
        flag("monitor", "on", p.monitorOn),
        flag("monitor", "freeze", p.monitorFreeze),
        flag("monitor", "signal", p.monitorSignal),
        flag("led", "on", p.ledOn),
        number("led", "frequency", p.ledFrequency, -1, 10000000),
    };
    addServo(f, "pan", p.pan);
    addServo(f, "tilt", p.tilt);
    return f;
}

QString keyName(const Field &field)
{
    // The two-argument arg() fills both places in one pass, giving for example
    // "camera.brightness". fromJson looks up the keys of a file in this same form.
    return QStringLiteral("%1.%2").arg(QLatin1String(field.section), QLatin1String(field.key));
}

// Each minimum must not lie above its maximum: the camera refuses such a window or thresholds.
QString checkOrder(const SettingsProfile &p)
{
    // The window is stored as x minimum, y minimum, x maximum, y maximum, so its pairs are
    // elements 0 and 2, and 1 and 3, while the thresholds pair up as neighbours. Equal values
    // pass. A window with xMin 100 and xMax 50 gives "trackingWindow.xMin (100) is above its
    // maximum (50)". Only the first bad pair is reported.
    const struct {
        const char *name;
        int minimum, maximum;
    } pairs[] = {
        {"trackingWindow.xMin", p.window[0], p.window[2]},     {"trackingWindow.yMin", p.window[1], p.window[3]},
        {"thresholds.redMin", p.thresholds[0], p.thresholds[1]}, {"thresholds.greenMin", p.thresholds[2], p.thresholds[3]},
        {"thresholds.blueMin", p.thresholds[4], p.thresholds[5]},
    };
    for (const auto &pair : pairs)
        if (pair.minimum > pair.maximum)
            return QCoreApplication::translate("SettingsProfile", "%1 (%2) is above its maximum (%3)").arg(QLatin1String(pair.name)).arg(pair.minimum).arg(pair.maximum);
    return QString();
}

} // namespace

QByteArray SettingsProfile::toJson() const
{
    // fieldsOf needs a profile it can point into for writing, and this method is const, so the
    // table is bound to a copy that lives until the loop ends.
    SettingsProfile copy = *this;
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    for (const Field &field : fieldsOf(copy)) {
        const QString section = QLatin1String(field.section);
        // value() returns a copy of the group, empty the first time a section occurs. The extended
        // copy has to be inserted again below, or the new key would be lost.
        QJsonObject group = root.value(section).toObject();
        if (field.flag)
            group.insert(QLatin1String(field.key), *field.flag);
        else
            group.insert(QLatin1String(field.key), *field.number);
        root.insert(section, group);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<SettingsProfile> SettingsProfile::fromJson(const QByteArray &text, QString *error)
{
    // error may be null, and it is written only on a refusal, so a successful read leaves the
    // caller's text as it was.
    auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    // A syntax error gives a null document, whereas valid JSON with an array at the top is not
    // null and is caught by the next test.
    if (document.isNull())
        return refuse(tr("not a settings file: %1 at character %2").arg(parse.errorString()).arg(parse.offset));
    if (!document.isObject())
        return refuse(tr("not a settings file: no settings object"));
    const QJsonObject root = document.object();
    const QJsonValue format = root.value(QStringLiteral("format"));
    // Comparing the number with its integer form refuses fractions: 1.5 does not equal its toInt()
    // result. Zero and negative numbers fail the last test.
    if (!format.isDouble() || format.toDouble() != double(format.toInt()) || format.toInt() < 1)
        return refuse(tr("not a settings file: no format number"));
    // Tested before the keys are looked at, so a file of format 2 is reported as newer and not as
    // having an unknown setting.
    if (format.toInt() > kFormat)
        return refuse(tr("written by a newer program (format %1; this one reads format %2 and older)")
                          .arg(format.toInt())
                          .arg(kFormat));

    // The defaults set here never reach the caller by themselves, since the loop over the fields
    // refuses a file that lacks any key.
    SettingsProfile profile;
    const std::vector<Field> fields = fieldsOf(profile);
    // Every key of the file must be one of ours: a key this program does not know is a setting it
    // would silently drop.
    QSet<QString> sections, keys;
    for (const Field &field : fields) {
        sections.insert(QLatin1String(field.section));
        keys.insert(keyName(field));
    }
    for (auto s = root.begin(); s != root.end(); ++s) {
        if (s.key() == QLatin1String("format"))
            continue;
        if (!sections.contains(s.key()))
            return refuse(tr("unknown setting \"%1\"").arg(s.key()));
        if (!s.value().isObject())
            return refuse(tr("\"%1\" is not a group of settings").arg(s.key()));
        const QJsonObject group = s.value().toObject();
        for (auto k = group.begin(); k != group.end(); ++k)
            if (!keys.contains(s.key() + '.' + k.key()))
                return refuse(tr("unknown setting \"%1.%2\"").arg(s.key(), k.key()));
    }
    for (const Field &field : fields) {
        // A missing section reads as an empty object, so its first key in table order is the one
        // reported as missing.
        const QJsonValue value = root.value(QLatin1String(field.section)).toObject().value(QLatin1String(field.key));
        if (value.isUndefined())
            return refuse(tr("the setting \"%1\" is missing").arg(keyName(field)));
        if (field.flag) {
            if (!value.isBool())
                return refuse(tr("\"%1\" must be true or false").arg(keyName(field)));
            *field.flag = value.toBool();
            continue;
        }
        const double v = value.toDouble();
        if (!value.isDouble() || v != std::floor(v))
            return refuse(tr("\"%1\" must be a whole number").arg(keyName(field)));
        // The range is tested on the double, before the conversion to int, because converting a
        // double that an int cannot hold is undefined. A brightness of 1e12 is whole but is
        // refused here, as is -128.
        if (v < field.minimum || v > field.maximum)
            return refuse(tr("\"%1\" is %2, outside %3 to %4").arg(keyName(field)).arg(v, 0, 'f', 0).arg(field.minimum).arg(field.maximum));
        *field.number = int(v);
    }
    // Runs once all fields are stored, because each pair needs both of its values.
    const QString order = checkOrder(profile);
    if (!order.isEmpty())
        return refuse(order);
    return profile;
}

bool SettingsProfile::save(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    const QByteArray text = toJson();
    // The order matters: QSaveFile writes to a temporary file and replaces the target only in
    // commit(). If opening or a full write fails, commit() is not reached and the existing file
    // stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<SettingsProfile> SettingsProfile::load(const QString &fileName, QString *error)
{
    // A profile is a few kilobytes: a name that leads to a device, a FIFO or a file of megabytes
    // is refused before a byte is read.
    const int fd = openRegularFile(fileName, maximumFileSize, tr("a settings file"), error);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file.errorString();
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray text = file.read(maximumFileSize + 1);
    if (text.size() > maximumFileSize) { // grown since it was looked at
        if (error)
            *error = tr("the file has more than the %1 a settings file may have").arg(sizeText(maximumFileSize));
        return std::nullopt;
    }
    return fromJson(text, error);
}

const std::vector<ProfileStep> &profileSteps()
{
    // Built once, on the first call, and shared by later callers through the reference. The loop
    // counts from the first enumerator to the last, so it relies on ProfileStep having no gaps and
    // on AutomaticTilt staying last.
    static const std::vector<ProfileStep> steps = [] {
        std::vector<ProfileStep> all;
        for (int s = int(ProfileStep::AutomaticGain); s <= int(ProfileStep::AutomaticTilt); ++s)
            all.push_back(ProfileStep(s));
        return all;
    }();
    return steps;
}

QString profileStepName(ProfileStep step)
{
    // Indexed by the enumerator's value, so the names must keep the order of ProfileStep: Led is
    // 21 and selects "LED". The macro only marks the texts for translation; tr() translates at
    // each call, so a change of language takes effect.
    static const std::array<const char *, 30> names = {
        QT_TRANSLATE_NOOP("SettingsProfile", "automatic gain control"),
        QT_TRANSLATE_NOOP("SettingsProfile", "automatic white balance"),
        QT_TRANSLATE_NOOP("SettingsProfile", "horizontal mirror"),
        QT_TRANSLATE_NOOP("SettingsProfile", "vertical flip"),
        QT_TRANSLATE_NOOP("SettingsProfile", "black and white mode"),
        QT_TRANSLATE_NOOP("SettingsProfile", "negative mode"),
        QT_TRANSLATE_NOOP("SettingsProfile", "test mode"),
        QT_TRANSLATE_NOOP("SettingsProfile", "color tracking (YCbCr)"),
        QT_TRANSLATE_NOOP("SettingsProfile", "brightness"),
        QT_TRANSLATE_NOOP("SettingsProfile", "contrast"),
        QT_TRANSLATE_NOOP("SettingsProfile", "tracking window"),
        QT_TRANSLATE_NOOP("SettingsProfile", "tracking parameters"),
        QT_TRANSLATE_NOOP("SettingsProfile", "noise filter"),
        QT_TRANSLATE_NOOP("SettingsProfile", "inverted filter"),
        QT_TRANSLATE_NOOP("SettingsProfile", "poll mode"),
        QT_TRANSLATE_NOOP("SettingsProfile", "switching mode"),
        QT_TRANSLATE_NOOP("SettingsProfile", "line mode"),
        QT_TRANSLATE_NOOP("SettingsProfile", "histogram tracking"),
        QT_TRANSLATE_NOOP("SettingsProfile", "monitor"),
        QT_TRANSLATE_NOOP("SettingsProfile", "monitor freeze"),
        QT_TRANSLATE_NOOP("SettingsProfile", "monitor signal"),
        QT_TRANSLATE_NOOP("SettingsProfile", "LED"),
        QT_TRANSLATE_NOOP("SettingsProfile", "pan pin output"),
        QT_TRANSLATE_NOOP("SettingsProfile", "tilt pin output"),
        QT_TRANSLATE_NOOP("SettingsProfile", "pan servo"),
        QT_TRANSLATE_NOOP("SettingsProfile", "tilt servo"),
        QT_TRANSLATE_NOOP("SettingsProfile", "automatic pan gains"),
        QT_TRANSLATE_NOOP("SettingsProfile", "automatic tilt gains"),
        QT_TRANSLATE_NOOP("SettingsProfile", "automatic pan"),
        QT_TRANSLATE_NOOP("SettingsProfile", "automatic tilt"),
    };
    // AutomaticTilt is 29, which requires an array of 30. This compares sizes only, so two names
    // in the wrong order would still compile.
    static_assert(names.size() == size_t(ProfileStep::AutomaticTilt) + 1, "one name a step");
    return tr(names[size_t(step)]);
}

// The settings profile file: every key written is read back into its own setting, the file is
// readable JSON with a format number, and a file this program cannot apply in full is refused
// with a message naming what is wrong.

#include "settingsprofile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Edit = std::function<void(QJsonObject &)>;
// QTest keeps each column's value by its meta type, so the function type must be registered before
// addColumn and QFETCH can carry an Edit from refusals_data() to refusals().
Q_DECLARE_METATYPE(Edit)

namespace {

// Built from what toJson() writes for a default profile rather than from a literal, so the tests
// follow the program's own defaults and keys.
QJsonObject defaultFile()
{
    return QJsonDocument::fromJson(SettingsProfile().toJson()).object();
}

QByteArray text(const QJsonObject &root)
{
    return QJsonDocument(root).toJson();
}

// Sets one key inside a group; an undefined value removes the key instead. A group that is absent
// reads as an empty object and is therefore created.
void setKey(QJsonObject &root, const QString &section, const QString &key, const QJsonValue &value)
{
    QJsonObject group = root.value(section).toObject();
    if (value.isUndefined())
        group.remove(key);
    else
        group.insert(key, value);
    // toObject() gave a copy of the group, so without putting it back the edit would be lost.
    root.insert(section, group);
}

} // namespace

// QTest runs each private slot as a test, except that refusals_data() only supplies the rows for
// refusals(). The tests share no members, so each can run alone.
class SettingsProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void readableFile();
    void everyKeyIsKept();
    void saveAndLoad();
    void refusals_data();
    void refusals();
    void unreadableFiles();
};

void SettingsProfileTest::readableFile()
{
    // A person can read and edit it: indented JSON, the format first among plain names.
    SettingsProfile profile;
    profile.brightness = -40;
    profile.pan.position = 900;
    const QByteArray json = profile.toJson();
    QVERIFY(json.contains("\"format\": 1"));
    QVERIFY(json.contains("\"brightness\": -40"));
    QVERIFY(json.contains("\"position\": 900"));
    // The line break and the four spaces pin the indented layout, with the group one level below
    // the root.
    QVERIFY(json.contains("\n    \"camera\": {\n"));
    QString error;
    const auto back = SettingsProfile::fromJson(json, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->brightness, -40);
    QCOMPARE(back->pan.position, 900);
    // Only the pan servo was moved, so the tilt servo must still read its default.
    QCOMPARE(back->tilt.position, 1500);
}

void SettingsProfileTest::everyKeyIsKept()
{
    // Each key, changed alone in the file, comes back changed and leaves every other key as it
    // was: no key is dropped, and no two keys share a setting.
    const QJsonObject original = defaultFile();
    int keys = 0;
    for (auto s = original.begin(); s != original.end(); ++s) {
        // Skips the format number, which sits beside the groups; changing it would get the file
        // refused.
        if (!s.value().isObject())
            continue;
        const QJsonObject group = s.value().toObject();
        for (auto k = group.begin(); k != group.end(); ++k) {
            ++keys;
            QJsonObject edited = original;
            // A switch is flipped and a number moves by one: 1500 becomes 1499, while 0 becomes 1
            // and -5 becomes -4. Stepping down from positive values keeps one that sits at the top
            // of its range, such as 159, acceptable.
            const QJsonValue changed = k.value().isBool() ? QJsonValue(!k.value().toBool())
                                       : k.value().toInt() > 0 ? QJsonValue(k.value().toInt() - 1)
                                                               : QJsonValue(k.value().toInt() + 1);
            setKey(edited, s.key(), k.key(), changed);
            QString error;
            const auto profile = SettingsProfile::fromJson(text(edited), &error);
            QVERIFY2(profile, qPrintable(s.key() + '.' + k.key() + ": " + error));
            // Comparing the whole object catches both faults: a dropped key would come back with
            // its default, and a shared setting would change a second key.
            QCOMPARE(QJsonDocument::fromJson(profile->toJson()).object(), edited);
        }
    }
    // The count also keeps the loop from passing on an empty file. Adding or removing a setting
    // means changing it here.
    QCOMPARE(keys, 47); // the Options page's settings, each of them once
}

void SettingsProfileTest::saveAndLoad()
{
    QTemporaryDir dir;
    SettingsProfile profile;
    profile.thresholds[0] = 130;
    profile.thresholds[3] = 90;
    profile.window[2] = 100;
    profile.ledOn = false;
    profile.ledFrequency = 12;
    profile.tilt.enabled = true;
    profile.tilt.derivativeGain = 7;
    profile.pollMode = true;
    QString error;
    const QString name = dir.filePath("settings.json");
    QVERIFY2(profile.save(name, &error), qPrintable(error));
    const auto back = SettingsProfile::load(name, &error);
    QVERIFY2(back, qPrintable(error));
    QVERIFY(*back == profile);
    // An operator== that always said true would pass the check above; this one rules it out.
    QVERIFY(!(*back == SettingsProfile()));
    // Saving again replaces the file whole.
    QVERIFY(SettingsProfile().save(name, &error));
    QVERIFY(*SettingsProfile::load(name, &error) == SettingsProfile());
}

void SettingsProfileTest::refusals_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("reason");
    // The Edit parameter converts each lambda before it is streamed; a bare lambda has a type of
    // its own and would not match the column.
    auto row = [](const char *name, Edit edit, const char *reason) { QTest::newRow(name) << edit << QString(reason); };
    // Captures by value, because the edit runs later in refusals(), when these parameters are
    // gone.
    auto key = [](const char *section, const char *name, QJsonValue value) {
        return Edit([=](QJsonObject &root) { setKey(root, section, name, value); });
    };
    row("newer format", [](QJsonObject &r) { r.insert("format", 2); }, "newer program (format 2");
    row("no format", [](QJsonObject &r) { r.remove("format"); }, "no format number");
    row("format 0", [](QJsonObject &r) { r.insert("format", 0); }, "no format number");
    row("format as text", [](QJsonObject &r) { r.insert("format", "1"); }, "no format number");
    row("format 1.5", [](QJsonObject &r) { r.insert("format", 1.5); }, "no format number");
    row("unknown group", [](QJsonObject &r) { r.insert("zoom", QJsonObject{{"level", 2}}); }, "unknown setting \"zoom\"");
    row("unknown key", key("camera", "sharpness", 3), "unknown setting \"camera.sharpness\"");
    row("key in the wrong group", key("pan", "brightness", 0), "unknown setting \"pan.brightness\"");
    row("group not an object", [](QJsonObject &r) { r.insert("camera", QJsonArray{1}); }, "\"camera\" is not a group");
    row("missing key", key("tilt", "pinHigh", QJsonValue::Undefined), "\"tilt.pinHigh\" is missing");
    // A missing group is reported through a key it should hold, not as a group.
    row("missing group", [](QJsonObject &r) { r.remove("led"); }, "\"led.on\" is missing");
    row("switch as number", key("camera", "negative", 1), "\"camera.negative\" must be true or false");
    row("number as text", key("camera", "brightness", "10"), "\"camera.brightness\" must be a whole number");
    row("fraction", key("pan", "position", 1500.5), "\"pan.position\" must be a whole number");
    row("above the range", key("camera", "brightness", 128), "\"camera.brightness\" is 128, outside -127 to 127");
    row("below the range", key("led", "frequency", -2), "\"led.frequency\" is -2, outside -1 to 10000000");
    // Too large for a 32-bit integer, so the message must show the number as written in the file,
    // neither wrapped nor cut.
    row("huge", key("tilt", "proportionalGain", 1e12), "\"tilt.proportionalGain\" is 1000000000000, outside 0 to 1000");
    row("servo off its range", key("tilt", "position", 2251), "outside 750 to 2250");
    row("window x beyond the frame", key("trackingWindow", "xMax", 160), "outside 0 to 159");
    // The 90 here and the 50 in the next row are the maxima that refusals() sets before applying
    // the edit; change them together.
    row("minimum above maximum", key("thresholds", "greenMin", 200), "thresholds.greenMin (200) is above its maximum (90)");
    row("window minimum above maximum", key("trackingWindow", "yMin", 119), "trackingWindow.yMin (119) is above its maximum (50)");
}

void SettingsProfileTest::refusals()
{
    QFETCH(Edit, edit);
    QFETCH(QString, reason);
    QJsonObject root = defaultFile();
    setKey(root, "thresholds", "greenMax", 90);
    setKey(root, "trackingWindow", "yMax", 50);
    QString error;
    // Shows that the lowered maxima alone are accepted, so the refusal below comes from the row's
    // edit.
    QVERIFY2(SettingsProfile::fromJson(text(root), &error), qPrintable(error)); // the base reads
    edit(root);
    QVERIFY(!SettingsProfile::fromJson(text(root), &error));
    // The reasons are fragments of the message, hence contains() rather than equality.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void SettingsProfileTest::unreadableFiles()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!SettingsProfile::load(dir.filePath("none.json"), &error));
    QVERIFY(!error.isEmpty());
    QFile file(dir.filePath("picture.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n");
    // Closing flushes the bytes to disk before load() opens the same file.
    file.close();
    QVERIFY(!SettingsProfile::load(file.fileName(), &error));
    QVERIFY2(error.startsWith("not a settings file"), qPrintable(error));
    // Valid JSON, but with an array at the root, is refused with the same opening words as a file
    // that is not JSON.
    QVERIFY(!SettingsProfile::fromJson("[1, 2]", &error));
    QVERIFY2(error.startsWith("not a settings file"), qPrintable(error));
    // save() does not create missing folders; it fails and says so.
    QVERIFY(!SettingsProfile().save(dir.filePath("no/such/folder/settings.json"), &error));
    QVERIFY(!error.isEmpty());
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(SettingsProfileTest)
#include "tst_settingsprofile.moc"

// A libFuzzer target for the settings profile reader. The input is the file.
//
// Properties: the file loaded by its name (SettingsProfile::load) and the bytes read in memory
// (fromJson) agree; and a profile the reader takes, written again (toJson), reads back equal and
// is written the same.

#include "inputfile.h"
#include "settingsprofile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString loadError, parseError;
    const std::optional<SettingsProfile> loaded = SettingsProfile::load(inputFile(".json", data, size), &loadError);
    const std::optional<SettingsProfile> parsed =
        SettingsProfile::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &parseError);
    FUZZ_CHECK(loaded.has_value() == parsed.has_value());
    FUZZ_CHECK(loadError == parseError);
    if (!parsed)
        return 0;
    FUZZ_CHECK(*loaded == *parsed);
    const QByteArray text = parsed->toJson();
    QString error;
    const std::optional<SettingsProfile> again = SettingsProfile::fromJson(text, &error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *parsed);
    FUZZ_CHECK(again->toJson() == text);
    return 0;
}

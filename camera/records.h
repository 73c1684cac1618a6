#pragma once
// The camera's records as lists of named fields, in record order, and the ways the tool prints
// them: "name=value" pairs, CSV rows and JSON objects. The names are those of the tool's output
// and of the packet recordings (packetrecording.h), which read them back.

#include "trakeye_records.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>

struct Field {
    enum Kind { Number, Text, List };
    QByteArray name;
    Kind kind = Number;
    QByteArray value;    // decimal number, raw text, or comma-separated decimal numbers
    QByteArray itemName; // List: the CSV column name of each item (item name + index)
    // A Number whose `value` is null: written from here as the line is formatted. The record
    // fields below are made so (and with their names as raw literals), so that formatting a
    // packet allocates nothing per field.
    qint64 number = 0;
};
using Fields = QList<Field>;

// The names of the all-number packets' members, in record order (each member an int32).
extern const char *const trackingDataNames[8];
extern const char *const statisticsDataNames[12];

Fields trackingParametersFields(const Trakeye_tracking_parameters_t &record);
Fields trackingWindowFields(const Trakeye_tracking_window_t &record);
Fields trackingDataFields(const Trakeye_tracking_data_t &record);
Fields statisticsDataFields(const Trakeye_statistics_data_t &record);
Fields histogramFields(const uint8_t *bins, int count);
Fields imageDataFields(const Trakeye_image_data_t &record);
Fields diskInformationFields(const Trakeye_disk_information_t &record);
Fields diskSpaceFields(const Trakeye_disk_space_t &record);
Fields frameFields(const uint16_t *pixels, int width, int height);

// The all-number packets back from their fields: `value` gives the number of a named field
// (false when it is missing). False when a field is missing or does not fit.
using FieldValue = std::function<bool(const char *name, qint64 *value)>;
bool trackingDataFromValues(const FieldValue &value, Trakeye_tracking_data_t *record);
bool statisticsDataFromValues(const FieldValue &value, Trakeye_statistics_data_t *record);

// name=value pairs separated by single spaces; texts in double quotes.
QByteArray formatPairs(const Fields &fields);
QByteArray csvHeader(const Fields &fields);
QByteArray csvRow(const Fields &fields);
QByteArray jsonObject(const Fields &fields);
// A text in double quotes as formatPairs writes it: a quote or a backslash escaped with a
// backslash, any other byte outside 0x20..0x7e as \xHH. unquotedText() reverses it (false for
// anything else).
QByteArray quotedText(const QByteArray &value);
bool unquotedText(const QByteArray &quoted, QByteArray *value);

// One directory entry as the tool lists it: name, tab, size (empty for a directory), tab,
// attributes; name and attributes trimmed of surrounding blanks and made safe for a terminal: a
// backslash is doubled, and control characters and bytes above 0x7e are written as \xHH, so a
// card name cannot act on the user's terminal.
QByteArray formatDirectoryEntry(const Trakeye_directory_entry_t &entry);
void appendDirectoryEntry(QByteArray &line, const Trakeye_directory_entry_t &entry); // the same, appended
// The same written at `out`, which has room for directoryEntryTextMax bytes; returns its end.
constexpr int directoryEntryTextMax = 12 * 4 + 1 + 10 + 1 + 6 * 4;
char *writeDirectoryEntry(char *out, const Trakeye_directory_entry_t &entry);
QByteArray entryName(const Trakeye_directory_entry_t &entry);
bool entryIsDirectory(const Trakeye_directory_entry_t &entry);

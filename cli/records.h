#pragma once
// The camera's records as lists of named fields, in record order, and the ways the tool prints
// them: "name=value" pairs, CSV rows and JSON objects.

#include "trakeye_records.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

struct Field {
    enum Kind { Number, Text, List };
    QByteArray name;
    Kind kind = Number;
    QByteArray value;    // decimal number, raw text, or comma-separated decimal numbers
    QByteArray itemName; // List: the CSV column name of each item (item name + index)
};
using Fields = QList<Field>;

Fields trackingParametersFields(const Trakeye_tracking_parameters_t &record);
Fields trackingWindowFields(const Trakeye_tracking_window_t &record);
Fields trackingDataFields(const Trakeye_tracking_data_t &record);
Fields statisticsDataFields(const Trakeye_statistics_data_t &record);
Fields histogramFields(const uint8_t *bins, int count);
Fields imageDataFields(const Trakeye_image_data_t &record);
Fields diskInformationFields(const Trakeye_disk_information_t &record);
Fields diskSpaceFields(const Trakeye_disk_space_t &record);
Fields frameFields(const uint16_t *pixels, int width, int height);

// name=value pairs separated by single spaces; texts in double quotes.
QByteArray formatPairs(const Fields &fields);
QByteArray csvHeader(const Fields &fields);
QByteArray csvRow(const Fields &fields);
QByteArray jsonObject(const Fields &fields);

// Text from the camera made safe for a terminal: a backslash is doubled, and control characters
// and bytes above 0x7e are written as \xHH, so a card name cannot act on the user's terminal.
QByteArray escapedText(const QByteArray &text);
// One directory entry as the tool lists it: name, tab, size (empty for a directory), tab,
// attributes; name and attributes trimmed of surrounding blanks and escaped (escapedText).
QByteArray formatDirectoryEntry(const Trakeye_directory_entry_t &entry);
QByteArray entryName(const Trakeye_directory_entry_t &entry);
bool entryIsDirectory(const Trakeye_directory_entry_t &entry);

#include "packetlist.h"

#include <cstdio>
#include <cstring>

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
qint64 daysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = int(year - era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(qint64 days, int *year, int *month, int *day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = int(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shifted = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    *month = shifted < 10 ? shifted + 3 : shifted - 9;
    *year = int(yearOfEra + era * 400) + (*month <= 2);
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The decimal digits text[at .. at+count) as a number; -1 when one is not a digit.
int digits(QByteArrayView text, int at, int count)
{
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

bool parseLocalTime(QByteArrayView text, qint64 *wallMs, int *offsetMinutes)
{
    // 2026-05-01T14:03:07.125+02:00
    // 0123456789012345678901234567 8
    if (text.size() != 29 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != '.' || (text[23] != '+' && text[23] != '-') || text[26] != ':')
        return false;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    const int ms = digits(text, 20, 3), zoneHours = digits(text, 24, 2), zoneMinutes = digits(text, 27, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || zoneHours < 0 || zoneHours > 23
        || zoneMinutes < 0 || zoneMinutes > 59)
        return false;
    const int offset = zoneHours * 60 + zoneMinutes;
    if (offset == 0 && text[23] == '-')
        return false; // written as +00:00
    *offsetMinutes = text[23] == '-' ? -offset : offset;
    *wallMs = ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000 + second * 1000 + ms;
    return true;
}

QByteArray localTimeText(qint64 wallMs, int offsetMinutes)
{
    const qint64 days = wallMs >= 0 ? wallMs / 86400000 : -((-wallMs + 86399999) / 86400000);
    const qint64 inDay = wallMs - days * 86400000;
    int year = 0, month = 0, day = 0;
    civilFromDays(days, &year, &month, &day);
    const int zone = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", year, month, day,
                  int(inDay / 3600000), int(inDay / 60000 % 60), int(inDay / 1000 % 60), int(inDay % 1000),
                  offsetMinutes < 0 ? '-' : '+', zone / 60, zone % 60);
    return text;
}

bool PacketList::append(const RecordedPacket &packet)
{
    Slot slot{packet.elapsedUs, noTime, 0, uint8_t(packet.type), 0, 0};
    if (!packet.time.isEmpty()) {
        int offset = 0;
        if (!parseLocalTime(packet.time, &slot.wallMs, &offset))
            return false;
        slot.offsetMinutes = int16_t(offset);
    }
    switch (packet.type) {
    case RecordedPacket::Tracking:
        slot.index = uint32_t(trackings.size());
        trackings.append() = packet.tracking;
        break;
    case RecordedPacket::Statistics:
        slot.index = uint32_t(statistics.size());
        statistics.append() = packet.statistics;
        break;
    case RecordedPacket::Histogram: {
        slot.index = uint32_t(histograms.size());
        Histogram &histogram = histograms.append();
        histogram.channel = uint8_t(packet.channel);
        const int count = std::clamp(packet.binCount, 1, 64);
        while ((1 << slot.binExponent) < count)
            ++slot.binExponent;
        std::memset(histogram.bins, 0, sizeof histogram.bins);
        std::memcpy(histogram.bins, packet.bytes.constData(), size_t(std::min<qsizetype>(packet.bytes.size(), count)));
        break;
    }
    case RecordedPacket::Bitmap:
        slot.index = uint32_t(bitmaps.size());
        bitmaps.append() = packet.bitmap();
        break;
    }
    entries.append() = slot;
    return true;
}

RecordedPacket PacketList::at(qsizetype i) const
{
    const Slot &slot = entries[i];
    RecordedPacket packet;
    packet.type = RecordedPacket::Type(slot.type);
    packet.elapsedUs = slot.elapsedUs;
    if (slot.wallMs != noTime)
        packet.time = localTimeText(slot.wallMs, slot.offsetMinutes);
    switch (packet.type) {
    case RecordedPacket::Tracking: packet.tracking = trackings[slot.index]; break;
    case RecordedPacket::Statistics: packet.statistics = statistics[slot.index]; break;
    case RecordedPacket::Histogram: {
        const Histogram &histogram = histograms[slot.index];
        packet.channel = histogram.channel;
        packet.setBins(histogram.bins, 1 << slot.binExponent);
        break;
    }
    case RecordedPacket::Bitmap: packet.setBitmap(bitmaps[slot.index]); break;
    }
    return packet;
}

qsizetype PacketList::bytesHeld() const
{
    return entries.allocatedBytes() + trackings.allocatedBytes() + statistics.allocatedBytes()
           + histograms.allocatedBytes() + bitmaps.allocatedBytes();
}

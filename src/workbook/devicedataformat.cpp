#include "workbook/devicedataformat.h"

#include <QString>

#include <cmath>
#include <cstring>

namespace DeviceDataFormat {

namespace {

// Decimals per device_data field, by field number; -1 leaves the value as it is.
constexpr int kDecimals[] = {
    -1, // id
    -1, // dateTime
    1,  // inputVol
    1,  // outputVol
    -1, // load
    1,  // inputFreq
    2,  // battVol
    1,  // temperature
};

// Fixed notation of a single-precision number with 1 or 2 decimals, as
// QString::number(double(number), 'f', places) writes it, without building a
// QString. A float has 24 significant bits, so number * 100 is exact in a
// double and rounding it, ties away from zero, rounds the exact value the
// same way. Returns -1 where that does not hold (too large, not finite, or a
// negative number rounding to zero, which keeps its sign).
int fastFixed(float number, int places, char *text)
{
    const double scaled = double(number) * (places == 1 ? 10.0 : 100.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e15)
        return -1;
    const double rounded = std::round(scaled);
    if (rounded == 0 && std::signbit(number))
        return -1;
    const bool negative = rounded < 0;
    unsigned long long digits = static_cast<unsigned long long>(negative ? -rounded : rounded);
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = char('0' + digits % 10);
        digits /= 10;
    } while (digits != 0 || count <= places);
    int length = 0;
    if (negative)
        text[length++] = '-';
    for (int i = count - 1; i >= 0; --i) {
        text[length++] = reversed[i];
        if (i == places)
            text[length++] = '.';
    }
    text[length] = '\0';
    return length;
}

} // namespace

int decimals(int column)
{
    if (column < 0 || column >= int(sizeof(kDecimals) / sizeof(kDecimals[0])))
        return -1;
    return kDecimals[column];
}

int formatText(int column, const QVariant &value, char *text)
{
    const int places = decimals(column);
    if (places < 0)
        return -1;
    // The stored reals go through single precision first, so 13.605 reads as
    // 13.6049995... and shows as 13.60.
    const float number = value.toFloat();
    const int length = fastFixed(number, places, text);
    if (length >= 0)
        return length;
    const QByteArray slow = QString::number(double(number), 'f', places).toLatin1().left(kTextSize - 1);
    std::memcpy(text, slow.constData(), size_t(slow.size()) + 1);
    return slow.size();
}

QVariant formatValue(int column, const QVariant &value)
{
    char text[kTextSize];
    const int length = formatText(column, value, text);
    if (length < 0)
        return value;
    return QString::fromLatin1(text, length);
}

} // namespace DeviceDataFormat

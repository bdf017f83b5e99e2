#include "workbook/devicedataformat.h"

#include <QString>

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

} // namespace

int decimals(int column)
{
    if (column < 0 || column >= int(sizeof(kDecimals) / sizeof(kDecimals[0])))
        return -1;
    return kDecimals[column];
}

QVariant formatValue(int column, const QVariant &value)
{
    const int places = decimals(column);
    if (places < 0)
        return value;
    // The stored reals go through single precision first, so 13.605 reads as
    // 13.6049995... and shows as 13.60.
    const float number = value.toFloat();
    return QString::number(double(number), 'f', places);
}

} // namespace DeviceDataFormat

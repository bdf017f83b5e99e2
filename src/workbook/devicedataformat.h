#pragma once

#include <QVariant>

// How many decimals each column of a stored reading (table device_data) shows.
// Used by the readings history, its export and the daily report, in both
// programs. The column numbers are the field numbers of device_data:
// 0 id, 1 dateTime, 2 inputVol, 3 outputVol, 4 load, 5 inputFreq, 6 battVol,
// 7 temperature.
namespace DeviceDataFormat {

enum Column {
    Id = 0,
    DateTime = 1,
    InputVol = 2,
    OutputVol = 3,
    Load = 4,
    InputFreq = 5,
    BattVol = 6,
    Temperature = 7,
};

// Room for any text that formatText() writes, with its terminating NUL.
constexpr int kTextSize = 64;

// Number of decimals the column is shown with, or -1 for a column whose value
// passes unchanged.
int decimals(int column);

// The value of a voltage, frequency or temperature column as text, taken as a
// single-precision number in fixed notation (inputVol, outputVol, inputFreq
// and temperature with 1 decimal, battVol with 2); any other column's value
// unchanged.
QVariant formatValue(int column, const QVariant &value);

// The same text as formatValue() as NUL-terminated ASCII in text (kTextSize
// bytes); returns its length, or -1 for a column whose value passes unchanged.
int formatText(int column, const QVariant &value, char *text);

} // namespace DeviceDataFormat

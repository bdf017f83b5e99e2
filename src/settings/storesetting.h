#pragma once

#include "settings/settings.h"

#ifndef TOLVANE_SERVICE

// A property setter's store: when value differs from the field that holds the
// setting, the field takes it and the settings store writes it under type.
// Returns whether it did, so that the setter acts on a change only.
template <typename T>
bool storeSetting(T &field, const T &value, Settings::SettingsType type)
{
    if (field == value)
        return false;
    field = value;
    Settings::instance()->setSettings(type, QVariant::fromValue(value));
    return true;
}

#endif

/*
 * Routes every hidapi call of the USB link through one table of function pointers, which starts as
 * hidapi's own entry points; setFunctions replaces the table whole, and each wrapper reads it at
 * call time, so later calls use the replacement.
 */
#include "devcomm/usbhid.h"

#include <hidapi/hidapi.h>

namespace UsbHid {

namespace {

// A function-local static, built on first use, so a replacement set before any call is never
// overwritten.
Functions &table()
{
    static Functions functions = {
        &hid_init,
        &hid_exit,
        &hid_enumerate,
        &hid_free_enumeration,
        &hid_open,
        &hid_close,
        &hid_get_feature_report,
        &hid_send_feature_report,
        &hid_get_indexed_string,
    };
    return functions;
}

} // namespace

void setFunctions(const Functions &functions)
{
    table() = functions;
}

bool init()
{
    // hidapi's init answers 0 on success.
    return table().init() == 0;
}

void exit()
{
    table().exit();
}

hid_device *open(quint16 vendorId, quint16 productId)
{
    // Both ids are non-zero: hidapi reads 0 as "any".
    return table().open(vendorId, productId, nullptr);
}

void close(hid_device *device)
{
    table().close(device);
}

bool isPresent(quint16 vendorId, quint16 productId)
{
    hid_device_info *list = table().enumerate(vendorId, productId);
    // A null list means no device with these ids is enumerated; otherwise the list is freed at
    // once, since only its presence counts.
    if (!list)
        return false;
    table().freeEnumeration(list);
    return true;
}

int getFeatureReport(hid_device *device, unsigned char *data, std::size_t length)
{
    return table().getFeatureReport(device, data, length);
}

int sendFeatureReport(hid_device *device, const unsigned char *data, std::size_t length)
{
    return table().sendFeatureReport(device, data, length);
}

int getIndexedString(hid_device *device, int index, wchar_t *text, std::size_t maxChars)
{
    return table().getIndexedString(device, index, text, maxChars);
}

} // namespace UsbHid

#include "devcomm/usbhid.h"

#include <hidapi.h>

namespace UsbHid {

bool init()
{
    return hid_init() == 0;
}

void exit()
{
    hid_exit();
}

hid_device *open(quint16 vendorId, quint16 productId)
{
    // Both ids are non-zero: hidapi reads 0 as "any".
    return hid_open(vendorId, productId, nullptr);
}

void close(hid_device *device)
{
    hid_close(device);
}

bool isPresent(quint16 vendorId, quint16 productId)
{
    hid_device_info *list = hid_enumerate(vendorId, productId);
    if (!list)
        return false;
    hid_free_enumeration(list);
    return true;
}

int getFeatureReport(hid_device *device, unsigned char *data, std::size_t length)
{
    return hid_get_feature_report(device, data, length);
}

int sendFeatureReport(hid_device *device, const unsigned char *data, std::size_t length)
{
    return hid_send_feature_report(device, data, length);
}

int getIndexedString(hid_device *device, int index, wchar_t *text, std::size_t maxChars)
{
    return hid_get_indexed_string(device, index, text, maxChars);
}

} // namespace UsbHid

#pragma once

#include <QtGlobal>

#include <cstddef>

struct hid_device_;
typedef struct hid_device_ hid_device;
struct hid_device_info;

// The HID library as the USB link uses it: usbhid.cpp is the only code that
// reaches the library, through the table below. The programs use hidapi's
// libusb backend (the hidraw backend cannot read string descriptors).
namespace UsbHid {

// The library's entry points, with hidapi's signatures. They are hidapi's
// own unless a test binds others (tests/fixtures/fakehid.h) before the link
// to the UPS is made.
struct Functions
{
    int (*init)();
    int (*exit)();
    hid_device_info *(*enumerate)(unsigned short vendorId, unsigned short productId);
    void (*freeEnumeration)(hid_device_info *list);
    hid_device *(*open)(unsigned short vendorId, unsigned short productId, const wchar_t *serialNumber);
    void (*close)(hid_device *device);
    int (*getFeatureReport)(hid_device *device, unsigned char *data, std::size_t length);
    int (*sendFeatureReport)(hid_device *device, const unsigned char *data, std::size_t length);
    int (*getIndexedString)(hid_device *device, int index, wchar_t *text, std::size_t maxChars);
};

void setFunctions(const Functions &functions);

// Starts and ends the library; init is false when it could not start.
bool init();
void exit();

// The first device with these ids, or null.
hid_device *open(quint16 vendorId, quint16 productId);
void close(hid_device *device);

// Whether a device with these ids is enumerated now.
bool isPresent(quint16 vendorId, quint16 productId);

// Feature reports; data[0] is the report id. The read answers the number of
// bytes read (id included), the write the number of bytes written; both -1
// on failure.
int getFeatureReport(hid_device *device, unsigned char *data, std::size_t length);
int sendFeatureReport(hid_device *device, const unsigned char *data, std::size_t length);

// String descriptor `index` into text (maxChars wide characters); 0 on
// success, -1 on failure.
int getIndexedString(hid_device *device, int index, wchar_t *text, std::size_t maxChars);

} // namespace UsbHid

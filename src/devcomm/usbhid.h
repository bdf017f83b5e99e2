#pragma once

#include <QtGlobal>

#include <cstddef>

struct hid_device_;
typedef struct hid_device_ hid_device;

// The HID library as the USB link uses it. usbhid.cpp is the only code that
// calls the library: the programs link hidapi's libusb backend (the hidraw
// backend cannot read string descriptors), the USB tests a scripted stand-in
// that provides the same functions.
namespace UsbHid {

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

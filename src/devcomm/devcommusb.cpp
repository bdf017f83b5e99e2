// The USB side of DevComm. USB HID devices are not supported yet: no device is
// ever opened, so a USB link stays offline and its commands are dropped. The
// functions below are the whole interface the link manager uses; a USB
// transport fills them in without touching the rest of DevComm.

#include "devcomm/devcomm.h"
#include "devcomm/devcomm_p.h"

void DevCommPrivate::initUsb()
{
    usbStringIndexes = {17, 18, 20, 21};
}

void DevCommPrivate::closeUsb()
{
    hid = nullptr;
}

void DevCommPrivate::pollUsb()
{
}

void DevCommPrivate::usbSelfTest(int, int)
{
}

void DevCommPrivate::usbShutdown(bool, int)
{
}

void DevCommPrivate::usbBuzzer()
{
}

void DevCommPrivate::usbBaud(int)
{
}

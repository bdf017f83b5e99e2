import QtQuick 2.7

// The Device page: the status band above the tabs of device data.
MainPanelDevForm {
}

import QtQuick 2.7

// The tabs of device data below the status band. Every page is created at
// once and follows the live data while hidden; only the chart and the moving
// pictures rest until they are seen again.
MainDevDataForm {
}

import QtQuick 2.7

// The tabs of device data below the status band. Every page is created at
// once; each takes the live data only while someone can see it (its tab in
// front, the window shown) and catches up the moment it is seen.
MainDevDataForm {
}

import QtQuick 2.4

// Title bar: the program's name and the minimise and close buttons. What the
// buttons do to the window is up to the root document.
MainHeaderForm {
    id: header

    signal windowMinimize()
    signal windowClose()

    Component.onCompleted: textName.text = appName

    btnMinWindow.onClicked: header.windowMinimize()
    btnCloseWindow.onClicked: header.windowClose()
}

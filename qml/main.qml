import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import Qt.labs.platform 1.0
import Wendra 1.0

// Root of the window: a frameless view with its own title bar, dragged by any
// spot that no control takes; closing sends it to the tray icon.
Rectangle {
    id: root
    width: 972
    height: 660
    visible: true

    // `window` is the view the program sets; there is none under test.
    function showWindow() {
        if (!window)
            return
        window.show()
        window.raise()
    }

    // Declared first, so every item below lies above it and keeps its own
    // presses; what is left drags the window.
    MouseArea {
        id: dragArea
        objectName: "dragArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton

        property point clickPos: Qt.point(0, 0)

        onPressed: clickPos = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (!window)
                return
            var dx = mouse.x - clickPos.x
            var dy = mouse.y - clickPos.y
            window.setX(window.x + dx)
            window.setY(window.y + dy)
        }
    }

    MainForm {
        id: mainForm
        objectName: "mainForm"
        anchors.fill: parent

        header.onWindowMinimize: {
            if (window)
                window.showMinimized()
        }
        // The program keeps running behind the tray icon.
        header.onWindowClose: {
            if (window)
                window.hide()
        }
        // Keep the panel and the footer on the same page, whichever moved.
        panel.onCurrentIndexChanged: footerMenu.currentIndex = panel.currentIndex
        footerMenu.onCurrentIndexChanged: panel.currentIndex = footerMenu.currentIndex
    }

    PopupCurrentAlarm {
        id: popupCurrentAlarm
        objectName: "popupCurrentAlarm"
    }

    // Shown with its picture from the start (see Component.onCompleted).
    SystemTrayIcon {
        id: systemTray
        objectName: "systemTray"
        // Whether the UPS answers: the one value of the live data that the
        // tooltip shows. It follows the link's online signal, which comes with
        // every change of that value, so a data change costs the tray nothing.
        property bool upsOnline: false
        tooltip: upsOnline ? qsTr("UPS Conneted") : qsTr("UPS Disconnect")

        onActivated: {
            if (reason === SystemTrayIcon.DoubleClick)
                root.showWindow()
            else if (reason === SystemTrayIcon.Context)
                trayMenu.open()
        }
    }

    Menu {
        id: trayMenu
        objectName: "trayMenu"

        MenuItem {
            objectName: "menuItemShow"
            text: qsTr("Show")
            onTriggered: root.showWindow()
        }
        MenuSeparator {
        }
        MenuItem {
            objectName: "menuItemQuit"
            text: qsTr("Quit")
            onTriggered: Qt.quit()
        }
    }

    MsgDialog {
        id: msgDialog
        objectName: "msgDialog"
        textMsg: qsTr("Shutdown event activated!")
        imageType: GlobalDataDef.MsgDialogWarning
        buttons: GlobalDataDef.MsgDialogButtonSure
    }

    // The tray icon takes its picture before it is shown: the platform tray
    // shows itself first and takes a picture given at creation only after
    // that, which Qt reports as a tray icon without a picture. By its name
    // the icon comes from the icon theme with every size it has; the file is
    // the picture where no theme has it.
    Component.onCompleted: {
        systemTray.upsOnline = !!DevComm.devData["devOnline"]
        systemTray.iconName = "wendra"
        systemTray.iconSource = "qrc:/res/image/" + appIcon
        systemTray.visible = true
    }

    Connections {
        target: DevComm
        function onOnlineChanged(isOnline) {
            systemTray.upsOnline = isOnline
        }
    }

    // A countdown that starts brings the window forward with a warning; a
    // cancelled one (0 s) does neither.
    Connections {
        target: ServiceShutdown
        function onShutdownStarted(sec) {
            if (sec > 0) {
                root.showWindow()
                msgDialog.open()
            }
        }
    }
}

import QtQuick 2.12
import QtTest 1.2

// The root document loads with the whole component tree behind it.
TestCase {
    name: "Main"
    when: windowShown

    function test_rootDocumentLoads() {
        var component = Qt.createComponent("qrc:/qml/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        var root = component.createObject(null)
        verify(root !== null)
        root.destroy()
    }
}

import QtQuick 2.12
import QtTest 1.2
import Wendra 1.0

// The UPS control page with the real link manager behind it. Which commands
// reach the UPS line is checked against the UPS simulator by the C++ test of
// this page (tests/qmlcontrol); here: the fields, the notice and that every
// option goes through to the link without an engine error.
// A TestCase is an invisible item; the page goes into a visible one so that
// it gets the mouse.
Item {
    id: container
    width: 972
    height: 564

    TestCase {
        id: testCase
        name: "ControlPage"
        when: windowShown

        property Component pageComponent: Qt.createComponent("qrc:/qml/MainPanelControl.qml")

        property var page: null

        function child(name) {
            var item = findChild(page, name)
            verify(item !== null, "no item " + name)
            return item
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function init() {
            compare(pageComponent.status, Component.Ready, pageComponent.errorString())
            page = createTemporaryObject(pageComponent, container)
            verify(page !== null)
        }

        function cleanup() {
            if (page)
                child("msgDialog").close()
        }

        function test_startsEmpty() {
            var radios = ["radioST10S", "radioSTEOD", "radioSTCustomize", "radioSTCancel", "radioOutputOff",
                          "radioOutputOffCancel", "radioBuzzer"]
            for (var i = 0; i < radios.length; ++i)
                verify(!child(radios[i]).checked, radios[i])
            compare(child("textFieldSTTime").text, "")
            compare(child("textFieldOffTime").text, "")
        }

        function test_fieldsTakeOnlyTheirRange_data() {
            return [
                { tag: "self-test 100", field: "textFieldSTTime", typed: "100", shown: "10" },
                { tag: "self-test 99", field: "textFieldSTTime", typed: "99", shown: "99" },
                { tag: "self-test letters", field: "textFieldSTTime", typed: "x5", shown: "5" },
                { tag: "self-test sign", field: "textFieldSTTime", typed: "-3", shown: "3" },
                { tag: "output 10", field: "textFieldOffTime", typed: "10", shown: "1" },
                { tag: "output 0", field: "textFieldOffTime", typed: "0", shown: "0" },
                { tag: "output 9", field: "textFieldOffTime", typed: "9", shown: "9" }
            ]
        }

        function test_fieldsTakeOnlyTheirRange(data) {
            typeInto(child(data.field), data.typed)
            compare(child(data.field).text, data.shown)
        }

        // Every option, and none, ends with the same notice; the choice and the
        // numbers stay for the next order.
        function test_sureShowsNotice_data() {
            return [
                { tag: "none", radio: "" },
                { tag: "buzzer", radio: "radioBuzzer" },
                { tag: "output off", radio: "radioOutputOff" },
                { tag: "output off cancel", radio: "radioOutputOffCancel" },
                { tag: "10 s", radio: "radioST10S" },
                { tag: "EOD", radio: "radioSTEOD" },
                { tag: "self-test cancel", radio: "radioSTCancel" },
                { tag: "customised", radio: "radioSTCustomize" }
            ]
        }

        function test_sureShowsNotice(data) {
            if (data.radio !== "")
                child(data.radio).checked = true
            typeInto(child("textFieldSTTime"), "12")
            typeInto(child("textFieldOffTime"), "4")
            var dialog = child("msgDialog")
            verify(!dialog.visible)
            mouseClick(child("btnSure"))
            tryVerify(function () { return dialog.opened }, 2000, "no notice")
            compare(dialog.textMsg, "Order has been issued!")
            compare(dialog.imageType, GlobalDataDef.MsgDialogInformation)
            compare(dialog.buttons, GlobalDataDef.MsgDialogButtonSure)
            dialog.accept()
            tryVerify(function () { return !dialog.visible }, 2000, "notice stays")
            if (data.radio !== "")
                verify(child(data.radio).checked)
            compare(child("textFieldSTTime").text, "12")
            compare(child("textFieldOffTime").text, "4")
        }

        function test_optionsExcludeEachOther() {
            child("radioBuzzer").checked = true
            mouseClick(child("radioSTEOD"))
            verify(child("radioSTEOD").checked)
            verify(!child("radioBuzzer").checked)
        }
    }
}

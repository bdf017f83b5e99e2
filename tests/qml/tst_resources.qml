import QtQuick 2.12
import QtTest 1.2

// Every picture of the interface is built into the program and decodes with
// its size; the animated links and the charging battery run their frames.
TestCase {
    name: "Resources"
    when: windowShown

    Image { id: still }
    AnimatedImage { id: moving; playing: false }

    function test_picture_data() {
        return [
            ["minWindow.png", 16, 4], ["closeWindow.png", 20, 20],
            ["dev.png", 20, 22], ["devClicked.png", 20, 22], ["logWork.png", 20, 20],
            ["logWorkClicked.png", 20, 20], ["upsControl.png", 20, 20], ["upsControlClicked.png", 20, 20],
            ["setting.png", 22, 22], ["settingClicked.png", 22, 22], ["logData.png", 20, 21],
            ["logDataClicked.png", 20, 21], ["alarm.png", 16, 20],
            ["devOnline.png", 18, 13], ["devOffline.png", 18, 13], ["upsOnline.png", 100, 100],
            ["upsOffline.png", 100, 100], ["devComm.png", 19, 18], ["inputStatus.png", 20, 17],
            ["battVol.png", 20, 15], ["battFault.png", 22, 16], ["supplyStatus.png", 22, 22],
            ["selfTest.png", 22, 22], ["tabIcon.png", 21, 21],
            ["information.png", 32, 32], ["question.png", 32, 32], ["warning.png", 32, 32],
            ["calendar.png", 13, 13], ["search.png", 14, 14], ["print.png", 16, 16], ["edit.png", 26, 26],
            ["delete.png", 26, 26], ["toggleOn.png", 93, 26], ["toggleOff.png", 93, 26],
            ["mimic/input.png", 39, 46], ["mimic/input1.png", 39, 46], ["mimic/bypass.png", 46, 26],
            ["mimic/bypass1.png", 46, 26], ["mimic/ups.png", 36, 48], ["mimic/ups1.png", 36, 48],
            ["mimic/load.png", 42, 40], ["mimic/load1.png", 42, 40], ["mimic/battery.png", 42, 24],
            ["mimic/battery1.png", 41, 24], ["Tolvine.ico", 256, 256]
        ].map(function (row) { return { tag: row[0], file: row[0], width: row[1], height: row[2] } })
    }

    function test_picture(data) {
        still.source = "qrc:/res/image/" + data.file
        compare(still.status, Image.Ready)
        compare(still.sourceSize.width, data.width)
        compare(still.sourceSize.height, data.height)
    }

    function test_animation_data() {
        return [
            ["battCharging.gif", 42, 24, 4],
            ["partInputToUPS.gif", 125, 8, 1], ["partInputToUPSOn.gif", 125, 8, 5],
            ["partUPSToLoad.gif", 125, 8, 1], ["partUPSToLoadOn.gif", 125, 8, 5],
            ["partInputToBypass.gif", 70, 8, 1], ["partInputToBypassOn.gif", 70, 8, 5],
            ["partBypassToLoad.gif", 71, 8, 1], ["partBypassToLoadOn.gif", 70, 8, 5],
            ["partBypassLeft.gif", 60, 76, 1], ["partBypassLeftOn.gif", 60, 76, 5],
            ["partBypassRight.gif", 60, 76, 1], ["partBypassRightOn.gif", 60, 76, 5],
            ["partBatt.gif", 8, 52, 1], ["partBattCharge.gif", 8, 52, 5], ["partBattDischarge.gif", 8, 52, 5]
        ].map(function (row) { return { tag: row[0], file: row[0], width: row[1], height: row[2], frames: row[3] } })
    }

    function test_animation(data) {
        moving.source = "qrc:/res/image/mimic/" + data.file
        compare(moving.status, AnimatedImage.Ready)
        compare(moving.sourceSize.width, data.width)
        compare(moving.sourceSize.height, data.height)
        compare(moving.frameCount, data.frames)
    }
}

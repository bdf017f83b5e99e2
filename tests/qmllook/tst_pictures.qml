import QtQuick 2.12
import QtTest 1.2

// The pictures against what they are shown on: the status band's online
// pictures must stand out from the band's colour, and the running links of
// the mimic diagram must point and move the way the power flows.
TestCase {
    name: "Pictures"

    readonly property color band: "#00ac86"

    function test_bandPictureStandsOut_data() {
        return ["devOnline.png", "upsOnline.png", "devOffline.png", "upsOffline.png", "devComm.png",
                "inputStatus.png", "battVol.png", "battFault.png", "supplyStatus.png", "selfTest.png"].map(function (file) {
            return { tag: file, file: file }
        })
    }

    // WCAG contrast of the pictures' average opaque colour against the band
    // (white on the band gives 2.9), on line and off line alike.
    function test_bandPictureStandsOut(data) {
        var ratio = look.contrastOn(":/res/image/" + data.file, band)
        verify(ratio >= 2.5, data.file + " has a contrast of " + ratio.toFixed(2) + " on the band")
    }

    // way: 1 towards the right or down, -1 towards the left or up. The
    // bypass corners are looked at along each of their two legs.
    function test_chevronsFollowTheFlow_data() {
        return [
            { tag: "mains to UPS", file: "partInputToUPSOn.gif", part: Qt.rect(0, 0, 125, 8), vertical: false, way: 1 },
            { tag: "UPS to load", file: "partUPSToLoadOn.gif", part: Qt.rect(0, 0, 125, 8), vertical: false, way: 1 },
            { tag: "mains to bypass", file: "partInputToBypassOn.gif", part: Qt.rect(0, 0, 70, 8), vertical: false, way: 1 },
            { tag: "bypass to load", file: "partBypassToLoadOn.gif", part: Qt.rect(0, 0, 70, 8), vertical: false, way: 1 },
            { tag: "charging", file: "partBattCharge.gif", part: Qt.rect(0, 0, 8, 52), vertical: true, way: 1 },
            { tag: "discharging", file: "partBattDischarge.gif", part: Qt.rect(0, 0, 8, 52), vertical: true, way: -1 },
            { tag: "bypass in, rising leg", file: "partBypassLeftOn.gif", part: Qt.rect(0, 12, 8, 64), vertical: true, way: -1 },
            { tag: "bypass in, top leg", file: "partBypassLeftOn.gif", part: Qt.rect(12, 0, 48, 8), vertical: false, way: 1 },
            { tag: "bypass out, top leg", file: "partBypassRightOn.gif", part: Qt.rect(0, 0, 48, 8), vertical: false, way: 1 },
            { tag: "bypass out, falling leg", file: "partBypassRightOn.gif", part: Qt.rect(52, 12, 8, 64), vertical: true, way: 1 }
        ]
    }

    function test_chevronsFollowTheFlow(data) {
        var file = ":/res/image/mimic/" + data.file
        compare(look.chevronsPoint(file, data.part, data.vertical), data.way, "the chevrons' tips lead")
        compare(look.chevronsMove(file, data.part, data.vertical), data.way, "the chevrons move along")
    }

    // Every chevron of a running link is drawn whole, and none runs into
    // another (at a corner, where two legs meet): all marks of the picture
    // are one chevron's size.
    function test_chevronsWhole_data() {
        return ["partInputToUPSOn.gif", "partUPSToLoadOn.gif", "partInputToBypassOn.gif", "partBypassToLoadOn.gif",
                "partBattCharge.gif", "partBattDischarge.gif", "partBypassLeftOn.gif", "partBypassRightOn.gif"]
            .map(function (file) { return { tag: file, file: file } })
    }

    function test_chevronsWhole(data) {
        var sizes = look.markSizes(":/res/image/mimic/" + data.file)
        verify(sizes.length > 0)
        compare(sizes[0], sizes[sizes.length - 1], "the smallest and the largest mark, of " + sizes.length)
    }
}

import QtQuick 2.7

// Texts that belong together (the rows of a band, the titles of a set of
// tiles, the labels of a form) are shown at one size: the largest, from
// pointSize down to minimumPointSize, at which every one of them fits its own
// box the way it is laid out there (its width, its wrapping, its height where
// it shrinks to a height). A member binds its font to the group:
//
//     TextGroup { id: titles; texts: [title1, title2] }
//     Text { id: title1; font.pixelSize: titles.pixelSize; fontSizeMode: Text.HorizontalFit ... }
//
// Texts a member shows at other times (the values a box can take) can be
// given as samples: each is laid out in the box of the first member, so the
// size does not change when one of them is shown.
Item {
    id: group
    visible: false

    // The Text items of the group.
    property var texts: []
    // Other texts that the first member may show.
    property var samples: []
    property real pointSize: 9
    property real minimumPointSize: 7

    // The size in pixels for every member.
    readonly property int pixelSize: {
        var size = reference.fontInfo.pixelSize
        for (var i = 0; i < measured.count; ++i) {
            var probe = measured.itemAt(i)
            if (probe && probe.text !== "")
                size = Math.min(size, probe.fontInfo.pixelSize)
        }
        return size
    }

    // The group's largest size, as pixels.
    Text {
        id: reference
        font.pointSize: group.pointSize
        text: "0"
    }

    Repeater {
        id: measured
        model: group.texts.concat(group.samples)

        // A copy of one member's layout at the group's largest size, which
        // shrinks the way the member would (at least to a width).
        Text {
            readonly property Item box: (typeof modelData === "string" ? group.texts[0] : modelData) || null
            readonly property bool fitsHeight: box && (box.fontSizeMode === Text.Fit || box.fontSizeMode === Text.VerticalFit)
            text: box ? (typeof modelData === "string" ? modelData : box.text) : ""
            width: box ? box.width : 0
            height: fitsHeight ? box.height : implicitHeight
            wrapMode: box ? box.wrapMode : Text.NoWrap
            maximumLineCount: box ? box.maximumLineCount : 1
            font.family: box ? box.font.family : reference.font.family
            font.bold: box ? box.font.bold : false
            font.pointSize: group.pointSize
            fontSizeMode: fitsHeight ? Text.Fit : Text.HorizontalFit
            minimumPointSize: group.minimumPointSize
        }
    }
}

import QtQuick 2.7

// One row of a left-hand list (settings sections, history pages, mail
// recipients): the current row is tinted, a click makes the row current.
Rectangle {
    id: root

    property string textContent: ""

    // The list this row belongs to.
    readonly property var list: root.ListView.view

    width: list ? list.width : 0
    height: 40
    border.color: "#E2E6F2"
    color: root.ListView.isCurrentItem ? "#EAF0F5" : "#FAFEFF"

    // The texts of the list's rows on screen, laid out in this row's box.
    TextGroup {
        id: rows
        texts: [label]
        samples: {
            var texts = []
            var shown = root.list ? root.list.contentItem.children : []
            for (var i = 0; i < shown.length; ++i) {
                if (typeof shown[i].textContent === "string" && shown[i].textContent !== "")
                    texts.push(shown[i].textContent)
            }
            return texts
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (root.list)
                root.list.currentIndex = index
        }
    }

    // Hides the row's own border but for its bottom line (and the top line of
    // the first row), so the rows read as one list with separators.
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        anchors.topMargin: index === 0 ? 1 : 0
        anchors.bottomMargin: 1
        color: root.color

        // Keeps 4 pixels from either side, shrinking to fit if it must; the
        // rows of a list share one size.
        Text {
            id: label
            anchors.centerIn: parent
            width: parent.width - 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 7
            font.pixelSize: rows.pixelSize
            text: root.textContent
        }
    }
}

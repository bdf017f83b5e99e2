import QtQuick 2.7
import QtQuick.Controls 2.4

// Drop-down list of the settings pages: grey gradient box, black triangle,
// flat list of entries with the highlighted one in checkedColor. A text too
// long for the box shrinks (down to 7 points); only then is it cut short, with
// the whole text as a tool tip.
ComboBox {
    id: root

    property color checkedColor: "#5A6268"

    // The gap between the text and the triangle: a long text ends (cut
    // short) this far before it.
    spacing: 6

    delegate: ItemDelegate {
        id: entry
        width: root.width
        highlighted: root.highlightedIndex === index

        contentItem: Text {
            text: root.textRole ? (Array.isArray(root.model) ? modelData[root.textRole] : model[root.textRole])
                                : modelData
            font: root.font
            color: entry.highlighted ? "white" : "black"
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 7
            ToolTip.text: text
            ToolTip.visible: entry.hovered && truncated
        }
        background: Rectangle {
            color: entry.highlighted ? root.checkedColor : "#F3F4F5"
        }
    }

    indicator: Canvas {
        id: canvas
        x: root.width - width - root.rightPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        width: 12
        height: 8
        contextType: "2d"

        Connections {
            target: root
            function onPressedChanged() { canvas.requestPaint() }
        }

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fillStyle = "black"
            ctx.fill()
        }
    }

    contentItem: Text {
        leftPadding: 10
        rightPadding: root.indicator.width + root.spacing
        text: root.displayText
        font: root.font
        color: "black"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 7
        ToolTip.text: text
        ToolTip.visible: root.hovered && truncated
    }

    background: Rectangle {
        implicitWidth: 125
        implicitHeight: 25
        border.color: "#D8D8D8"
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#CFCFCF" }
            GradientStop { position: 1.0; color: root.enabled ? "#F1F1F1" : "#CFCFCF" }
        }
    }

    popup: Popup {
        y: root.height - 1
        width: root.width
        implicitHeight: contentItem.implicitHeight
        padding: 1

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex

            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            radius: 5
            color: "#F3F4F5"
        }
    }
}

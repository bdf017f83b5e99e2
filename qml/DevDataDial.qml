import QtQuick 2.7
import QtQuick.Window 2.2
import QtQuick.Controls.Styles 1.4
import QtQuick.Extras 1.4

// A round gauge with the value in figures under the needle, its unit and a
// title; the arc is drawn in one colour up to the value and another beyond.
Item {
    id: root
    width: 300
    height: 300

    property alias dial: dial
    property alias textData: textData
    property alias textUnit: textUnit
    property alias textTitle: textTitle

    property color colorNeedle: "#007AFF"
    property color colorTickMark: "#666666"
    property color colorTickMarkLabel: "#666666"
    property color colorCenterPoint: "white"
    property color colorArcReached: "#007AFF"
    property color colorArc: "#BBE3FF"
    // Values between two tick-mark labels (10, every major tick mark).
    property real labelStepSize: 10
    // A new value sweeps the needle over (while the gauge is seen); false
    // puts it there at once.
    property bool animated: true

    // Someone can see the gauge: its tab is in front and the window is
    // shown. Out of sight the needle jumps to its value and the arc waits.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized

    function degreesToRadians(degrees) {
        return degrees * (Math.PI / 180)
    }

    // The tick-mark labels' font, the widest of them (the maximum) and the
    // height of their line.
    TextMetrics {
        id: widestLabel
        font.pointSize: Math.max(10, Math.min(dial.width, dial.height) * 0.5 * 0.1)
        text: String(dial.maximumValue)
    }
    FontMetrics {
        id: labelLines
        font: widestLabel.font
    }

    CircularGauge {
        id: dial
        anchors.fill: parent

        Behavior on value {
            enabled: root.onScreen && root.animated
            NumberAnimation {
                duration: 500
            }
        }

        style: gaugeStyle

        Text {
            id: textData
            objectName: "textData"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: textTitle.top
            anchors.bottomMargin: 10
            font.pointSize: 20
            text: dial.value.toFixed(2)
        }

        Text {
            id: textUnit
            objectName: "textUnit"
            anchors.left: textData.right
            anchors.leftMargin: 3
            anchors.bottom: textData.bottom
        }

        Text {
            id: textTitle
            objectName: "textTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
        }
    }

    Component {
        id: gaugeStyle

        CircularGaugeStyle {
            id: dialStyle
            tickmarkInset: 20
            minorTickmarkInset: 20
            // 10 degrees short of the default at either end, so that the
            // labels of both ends stand above the value in figures.
            minimumValueAngle: -135
            maximumValueAngle: 135
            // The labels stand clear of the tick marks: their centres lie
            // inside the marks' inner ends by a gap of 4 pixels and half the
            // diagonal of the widest label, whatever its angle.
            labelInset: tickmarkInset + outerRadius * 0.06 + 4
                        + Math.sqrt(Math.pow(widestLabel.advanceWidth, 2) + Math.pow(labelLines.height, 2)) / 2
            labelStepSize: root.labelStepSize

            needle: Rectangle {
                implicitWidth: dialStyle.outerRadius * 0.1
                implicitHeight: dialStyle.outerRadius * 0.6
                y: dialStyle.outerRadius * 0.05

                Canvas {
                    anchors.fill: parent
                    smooth: true
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineWidth = 1
                        ctx.strokeStyle = root.colorNeedle
                        ctx.fillStyle = root.colorNeedle
                        ctx.beginPath()
                        ctx.moveTo(width * 0.5, 0)
                        ctx.lineTo(width * 0.1, height)
                        ctx.lineTo(width * 0.9, height)
                        ctx.closePath()
                        ctx.fill()
                        ctx.stroke()
                    }
                }
            }

            tickmark: Rectangle {
                implicitWidth: dialStyle.outerRadius * 0.02
                implicitHeight: dialStyle.outerRadius * 0.06
                antialiasing: true
                color: root.colorTickMark
            }

            tickmarkLabel: Text {
                text: styleData.value
                color: root.colorTickMarkLabel
                antialiasing: true
                font: widestLabel.font
            }

            foreground: Item {
                Rectangle {
                    width: dialStyle.outerRadius * 0.07
                    height: width
                    radius: width / 2
                    anchors.centerIn: parent
                    color: root.colorCenterPoint
                }
            }

            background: Canvas {
                id: arcCanvas
                // Whole units are enough to redraw the arc as the needle moves.
                property int value: dialStyle.control.value
                // The value changed while the gauge was out of sight.
                property bool outdated: false

                function repaint() {
                    outdated = !root.onScreen
                    if (!outdated)
                        requestPaint()
                }

                onValueChanged: repaint()

                Connections {
                    target: root
                    function onOnScreenChanged() {
                        if (root.onScreen && arcCanvas.outdated)
                            arcCanvas.repaint()
                    }
                }

                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var r = dialStyle.outerRadius
                    var control = dialStyle.control
                    var valueAngle = root.degreesToRadians(dialStyle.valueToAngle(control.value) - 90)
                    ctx.lineWidth = r * 0.1
                    if (control.value > control.minimumValue) {
                        ctx.beginPath()
                        ctx.strokeStyle = root.colorArcReached
                        ctx.arc(r, r, r - 10,
                                root.degreesToRadians(dialStyle.valueToAngle(control.minimumValue) - 90),
                                valueAngle)
                        ctx.stroke()
                    }
                    ctx.beginPath()
                    ctx.strokeStyle = root.colorArc
                    ctx.arc(r, r, r - 10, valueAngle,
                            root.degreesToRadians(dialStyle.valueToAngle(control.maximumValue) - 90))
                    ctx.stroke()
                }
            }
        }
    }
}

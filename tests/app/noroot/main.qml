import QtQml 2.12

// A root document whose top object is not a visual item: a view cannot show it.
QtObject {
    property string name: "not an item"
}

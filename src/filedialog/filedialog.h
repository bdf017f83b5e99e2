#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class FileDialogPrivate;

// The pages' file dialog: Qt's own file dialog, made anew at every open() so
// that all it says (labels, places, file types) is in the language on screen
// at that moment, with sizes and dates in that language's form and columns
// wide enough for their texts.
//
// In save mode (selectExisting false) a name typed without an ending gets the
// ending of the chosen name filter ("*.conf" gives ".conf"), and an existing
// file of the full name is only replaced once the user agrees. An open dialog
// takes a new folder at once.
class FileDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool selectExisting READ selectExisting WRITE setSelectExisting NOTIFY selectExistingChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
public:
    explicit FileDialog(QObject *parent = nullptr);
    ~FileDialog() override;

    QString title() const;
    void setTitle(const QString &title);
    bool selectExisting() const;
    void setSelectExisting(bool selectExisting);
    QStringList nameFilters() const;
    void setNameFilters(const QStringList &filters);
    QUrl folder() const;
    void setFolder(const QUrl &folder);
    // The file last accepted.
    QUrl fileUrl() const;
    bool isVisible() const;

    // The ending a typed name gets under a name filter such as
    // "Excel files (*.xlsx)": its first pattern's, without the dot; none
    // where that pattern ends in a wildcard.
    static QString endingOf(const QString &nameFilter);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void titleChanged();
    void selectExistingChanged();
    void nameFiltersChanged();
    void folderChanged();
    void fileUrlChanged();
    void visibleChanged();
    void accepted();
    void rejected();

private:
    Q_DISABLE_COPY(FileDialog)
    FileDialogPrivate *d;
    friend class FileDialogPrivate;
};

#pragma once

#include <QSqlTableModel>
#include <QUrl>
#include <QVariant>

class TableModelAlarmPrivate;

// The alarm history (table alarm) for the history page: one role per column,
// stored codes shown as their texts, narrowed to a range of days.
class TableModelAlarm : public QSqlTableModel
{
    Q_OBJECT
public:
    explicit TableModelAlarm(QObject *parent = nullptr);
    ~TableModelAlarm() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Writes every row of the last date search to an .xlsx workbook at the
    // local file of `url`, alarms as texts. False when the workbook could not
    // be written; an existing file then stays as it was.
    Q_INVOKABLE bool saveAs(const QUrl &url);
    // Shows the rows from dateS 00:00:00 to dateE 23:59:59 ("yyyy-MM-dd"), newest first.
    Q_INVOKABLE void selectDate(const QString &dateS, const QString &dateE);

public slots:
    bool select() override;

private:
    TableModelAlarmPrivate *d;
};

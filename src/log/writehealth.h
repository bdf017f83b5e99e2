#pragma once

#include <QLoggingCategory>
#include <QString>

// The log lines of one kind of write that can fail for a while and then work
// again (a full disk, a folder that went away, a database another program
// holds locked): the first failure of a stretch is logged with its reason,
// later ones are only counted, and the first success after them is logged
// with that count. A write that fails at every save cycle costs two lines,
// not one a cycle.
class WriteHealth
{
public:
    using Category = const QLoggingCategory &(*)();

    // what: what is written, as the lines name it ("a reading").
    WriteHealth(Category category, const QString &what);

    // The outcome of one write, with the reason of a failure. Returns ok.
    bool report(bool ok, const QString &reason = QString());

private:
    Category m_category;
    QString m_what;
    int m_failures = 0;
};

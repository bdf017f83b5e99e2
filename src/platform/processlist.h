#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

// Tells whether a given program runs on this machine.
class ProcessList
{
public:
    enum class Answer { NotRunning, Running, Unknown };

    // A program as it is recognised: processes named `name` (compared without
    // regard to letter case) count only when their executable is the file
    // `file` itself (the same device and inode, whatever the path it was
    // started by), or the file that stood at that path when they started and
    // has been removed since (an update put a new file in its place; the
    // process runs the old one until it ends), and both their real and
    // effective user ids are among `accounts`. Anything else of that name
    // (another file, another account) only bears the name.
    struct Program
    {
        QString name;
        QString file;
        QVector<uint> accounts;
    };

    virtual ~ProcessList() = default;
    // Processes that have ended but were not yet reaped do not count. When
    // `impostors` is given, it receives the ids of the processes that only
    // bear the name. Unknown when the process table cannot be read.
    virtual Answer isRunning(const Program &program, QVector<int> *impostors = nullptr) const = 0;

    // The process table of this machine (/proc).
    static ProcessList *system();
};

// The Linux process table under a /proc-like root.
//
// Asked once a second for months, it keeps what it read of each process: the
// name of a process it has seen a few times already is read again only every
// RecheckEvery looks (a process that takes another name by exec is found by
// then), while a new process, one looked at fewer than YoungLooks times (a
// program just started may exec only a moment later) and one that bears the
// name asked for are read at every look. Only processes that bear the name
// have their executable and accounts looked at.
class ProcProcessList : public ProcessList
{
public:
    static constexpr quint64 YoungLooks = 5;
    static constexpr quint64 RecheckEvery = 10;

    explicit ProcProcessList(const QString &procRoot = QStringLiteral("/proc"));
    Answer isRunning(const Program &program, QVector<int> *impostors = nullptr) const override;

private:
    struct Seen
    {
        QByteArray name;      // lower case
        quint64 firstLook = 0;
        bool live = false;    // neither a zombie nor dead
    };

    QString m_root;
    mutable QHash<int, Seen> m_seen;
    mutable quint64 m_look = 0;
};

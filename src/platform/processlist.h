#pragma once

#include <QString>

// Tells whether a process of a given name runs on this machine.
class ProcessList
{
public:
    enum class Answer { NotRunning, Running, Unknown };

    virtual ~ProcessList() = default;
    // Exact name, compared without regard to letter case; processes that have
    // ended but were not yet reaped do not count. Unknown when the process
    // table cannot be read.
    virtual Answer isRunning(const QString &name) const = 0;

    // The process table of this machine (/proc).
    static ProcessList *system();
};

// The Linux process table under a /proc-like root.
class ProcProcessList : public ProcessList
{
public:
    explicit ProcProcessList(const QString &procRoot = QStringLiteral("/proc"));
    Answer isRunning(const QString &name) const override;

private:
    QString m_root;
};

#pragma once

#include <QtGlobal>

#include <csignal>

#include <sys/resource.h>

// No file of this process grows past `bytes` while the limit lives: writes
// beyond fail with EFBIG, as they would with ENOSPC on a full disk (-1: no
// limit). Pipes and sockets are not affected.
class FileSizeLimit
{
public:
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        if (bytes < 0)
            return;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        m_set = true;
    }
    ~FileSizeLimit()
    {
        if (!m_set)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    struct rlimit m_saved = {};
    void (*m_signal)(int) = SIG_DFL;
    bool m_set = false;
};

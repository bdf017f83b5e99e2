#pragma once

#include <atomic>

// Holds the implementation of one platform interface that the program uses:
// the Linux one unless a stand-in has been installed (tests do that). The
// default object is made on first use and never destroyed.
template <typename Interface, typename Default>
class PlatformSlot
{
public:
    Interface *get()
    {
        if (Interface *installed = m_installed.load())
            return installed;
        static Default *fallback = new Default;
        return fallback;
    }

    // nullptr brings the default back. The caller keeps ownership.
    void set(Interface *stand) { m_installed.store(stand); }

private:
    std::atomic<Interface *> m_installed{nullptr};
};

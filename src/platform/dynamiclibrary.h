#pragma once

// A shared library opened while it is needed: opened with its dependencies,
// its functions looked up by name, and closed again so that its pages leave
// the process. Every failure is logged with the library's file name.
class DynamicLibrary
{
public:
    explicit DynamicLibrary(const char *fileName);

    // True when open now or opened by this call.
    bool open();
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const char *fileName() const { return m_fileName; }

    // Looks up `symbol` into `target`; false (logged) when the library lacks it.
    template<typename Function>
    bool resolve(const char *symbol, Function *&target) const
    {
        target = reinterpret_cast<Function *>(address(symbol));
        return target != nullptr;
    }

private:
    void *address(const char *symbol) const;

    const char *m_fileName;
    void *m_handle = nullptr;
};

#include "platform/dynamiclibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

DynamicLibrary::DynamicLibrary(const char *fileName)
    : m_fileName(fileName)
{
}

bool DynamicLibrary::open()
{
    if (m_handle)
        return true;
    m_handle = ::dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        qWarning("%s cannot be loaded: %s", m_fileName, ::dlerror());
    return m_handle != nullptr;
}

void DynamicLibrary::close()
{
    if (m_handle)
        ::dlclose(m_handle);
    m_handle = nullptr;
}

void *DynamicLibrary::address(const char *symbol) const
{
    void *found = m_handle ? ::dlsym(m_handle, symbol) : nullptr;
    if (!found)
        qWarning("%s lacks %s", m_fileName, symbol);
    return found;
}

/*
 * Asks the system's loader which loaded module contains an address and gives back the folder of
 * that module's file.
 */
#include "ModulePath.h"

#include <QFileInfo>

#include <iterator>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <dlfcn.h>
#endif

namespace module {

QString folderOfAddress(const void* address) {
#ifdef Q_OS_WIN
    HMODULE handle = nullptr;
    // UNCHANGED_REFCOUNT leaves the module's reference count alone, so there is no handle to
    // release.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &handle))
        return {};
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(handle, buffer, DWORD(std::size(buffer)));
    // A path that was cut short reports the full buffer size as its length.
    if (length == 0 || length >= std::size(buffer))
        return {};
    return QFileInfo(QString::fromWCharArray(buffer, int(length))).absolutePath();
#else
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
}

} // namespace module

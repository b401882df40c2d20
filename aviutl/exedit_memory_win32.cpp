#include "exedit_memory.h"

#include <windows.h>

bool ReadEditorMemory(uint64_t address, void* out, size_t size)
{
    if (address == 0 || address > UINT32_MAX || size > UINT32_MAX - address + 1) {
        return false;
    }
    // ReadProcessMemory fails on pages that are not there, where a plain
    // copy would end the editor.
    SIZE_T got = 0;
    return ::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<const void*>(static_cast<uintptr_t>(address)),
                               out, size, &got) &&
           got == size;
}

bool EditorModuleFileName(uint64_t base, std::wstring* path)
{
    if (base == 0 || base > UINTPTR_MAX) {
        return false;
    }
    // A path that fills the buffer whole may have been cut: try a larger one.
    for (DWORD size = 512; size <= 65536; size *= 2) {
        path->resize(size);
        DWORD got = ::GetModuleFileNameW(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(base)), path->data(), size);
        if (got == 0) {
            return false;
        }
        if (got < size) {
            path->resize(got);
            return true;
        }
    }
    return false;
}

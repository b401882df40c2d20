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

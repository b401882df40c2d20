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

const unsigned char* EditorMemoryView(uint64_t address, size_t size)
{
    if (address == 0 || address > UINT32_MAX || size == 0 || size > UINT32_MAX - address + 1) {
        return nullptr;
    }
    // Every page of the span committed and readable, as ReadProcessMemory
    // would find them. Nothing of the editor's runs between this look and
    // the reads of the command, which end before it returns to the editor.
    constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const uint64_t end = address + size;
    for (uint64_t at = address; at < end;) {
        MEMORY_BASIC_INFORMATION info{};
        if (::VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), &info, sizeof info) !=
                sizeof info ||
            info.RegionSize == 0 || info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0 ||
            (info.Protect & readable) == 0) {
            return nullptr;
        }
        at = uint64_t{reinterpret_cast<uintptr_t>(info.BaseAddress)} + info.RegionSize;
    }
    return reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(address));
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

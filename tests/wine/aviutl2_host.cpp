// A stand-in for AviUtl2 under Wine: loads the built .aux2 the way the editor
// does, checks its exports and registrations, and runs both of its commands on
// a scene of its own over real files, then checks every mark, log line and
// message box. The boxes are real: a thread of ours reads each one's text and
// owner, and closes it.
//
// Each video has its own frame rate and length, which the plug-in can have only
// through the cache table. The commands run once with the editor in Japanese,
// then again in English, with a translate made from the package's own
// English file.
//
// Usage: aviutl2_host.exe <plug-in .aux2> <work folder>

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aviutl2_abi.h"
#include "aviutl2_fake_editor.h"
#include "host_checks.h"
#include "host_windows.h"
#include "language_file.h"

// The step through a second macro lets the argument expand before L is pasted on.
// WIDE(PLUGIN_VERSION) thus becomes a wide string of the version's text; with one macro it would
// be the unknown name LPLUGIN_VERSION. The argument must expand to a string literal.
#define WIDE_TEXT(text) L##text
#define WIDE(text) WIDE_TEXT(text)

namespace {

// Passing -1 as the length makes the API count and write the terminating null too, so size is one
// more than the text needs and the last resize drops that null. When the conversion fails, size is
// 0, the one-character string is cut to nothing and the caller gets an empty string. Text after an
// embedded null is lost.
std::string Utf8(const std::wstring& wide)
{
    int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// A macro rather than a function, so that __LINE__ names the place of the check. Both arguments
// are evaluated again when the check fails, so a call passed here, such as OneBox(), then runs
// more than once.
#define CHECK_CONTAINS(text, part)                                                             \
    do {                                                                                       \
        if (!Contains((text), (part))) {                                                       \
            Fail("'%s' lacks '%s' (line %d)", Utf8(text).c_str(), Utf8(part).c_str(), __LINE__); \
        }                                                                                      \
    } while (0)

// --- The scene -----------------------------------------------------------

FakeScene scene;
std::vector<std::wstring> listOpens;  // every name the plug-in gave CreateFileW
// While this is true, CallEditSectionParam answers false without running the callback, and Run
// does not ask for an entered edit section. Set it for one Run and clear it straight after.
bool rendering = false;
// A host that runs the command and answers false all the same.
bool answersFalse = false;
HWND mainWindow;

// Every slot the plug-in has no business calling fails the run when called:
// each one left null is given a trap.
template <int table, int slot>
void* Trap()
{
    // The call itself carries nothing that tells which slot it came through, so both numbers are
    // template arguments: each slot gets a function of its own with its place built in. The
    // caller's arguments are not looked at.
    Fail("the plug-in called slot %d of host table %d", slot, table);
    return nullptr;
}

// The record is treated as a plain array of pointers: copied out, its null slots replaced by the
// trap of the same index, and copied back. That works only for a struct made of nothing but
// pointers, and the static_assert stops the build when the size does not match the slot count.
// Slots already filled stay as they are.
template <typename Record, int table, int... slots>
void FillTraps(Record* record, std::integer_sequence<int, slots...>)
{
    void* traps[] = {reinterpret_cast<void*>(&Trap<table, slots>)...};
    void* filled[sizeof traps / sizeof traps[0]];
    static_assert(sizeof filled == sizeof(Record));
    std::memcpy(filled, record, sizeof filled);
    for (size_t n = 0; n < sizeof traps / sizeof traps[0]; ++n) {
        filled[n] = filled[n] != nullptr ? filled[n] : traps[n];
    }
    std::memcpy(record, filled, sizeof filled);
}

// Works out the slot count from the record's size, so a table that gains a member gets a trap for
// it with no change here. The table number is only a label for the failure message: BuildTables
// gives 1 to the host table, 2 to the edit handle, 3 to the section, 4 to the cache and 5 to the
// config.
template <int table, typename Record>
void Traps(Record* record)
{
    FillTraps<Record, table>(record, std::make_integer_sequence<int, sizeof(Record) / sizeof(void*)>{});
}

// The plug-in is given pointers to these tables, not copies, so they are globals that stay in
// place for the whole run. The section and the cache are copies of the scene's own with traps
// added; a change to scene.section or scene.cache after BuildTables would not reach the plug-in.
EDIT_SECTION section;
CACHE_HANDLE cache;
EDIT_HANDLE editHandle;
HOST_APP_TABLE hostTable;
// Lets wmain prove that a registration after a refused version asks for no edit handle, and that
// the accepted one asks for exactly one.
int editHandlesMade = 0;
// A running count, never reset; Run compares it with its value before the command.
int sectionsEntered = 0;

// Runs the callback at once, on the caller's thread, between Enter and Leave, so that whatever the
// command does inside the section can be told from what it does after it. There are two ways to
// answer false: rendering refuses before anything runs, while answersFalse does so after the
// callback has done its work. The plug-in has to tell these two apart.
bool CallEditSectionParam(void* param, void (*callback)(void*, EDIT_SECTION*))
{
    if (rendering) {
        return false;
    }
    ++sectionsEntered;
    scene.Enter();
    callback(param, &section);
    scene.Leave();
    return !answersFalse;
}

HWND GetHostAppWindow()
{
    return mainWindow;
}

EDIT_HANDLE* CreateEditHandle()
{
    ++editHandlesMade;
    return &editHandle;
}

// A command as the plug-in registered it. The name is copied, so it does not depend on the
// plug-in's buffer; param is kept as given and handed back to the callback by Run.
struct Menu {
    std::wstring name;
    void* param;
    void (*callback)(void*);
};
std::vector<Menu> objectMenus;
std::vector<Menu> editMenus;

void RegisterObjectMenuParam(const wchar_t* name, void* param, void (*callback)(void*))
{
    objectMenus.push_back({name, param, callback});
}

void RegisterEditMenuParam(const wchar_t* name, void* param, void (*callback)(void*))
{
    editMenus.push_back({name, param, callback});
}

// Has to run before the plug-in's Initialize exports and RegisterPlugin are given these tables. In
// each table the working functions go in first and Traps comes last, since it fills just the slots
// that are still null; a slot left out here makes the run fail when the plug-in calls it.
void BuildTables()
{
    hostTable = {};
    hostTable.create_edit_handle = CreateEditHandle;
    hostTable.register_object_menu_param = RegisterObjectMenuParam;
    hostTable.register_edit_menu_param = RegisterEditMenuParam;
    Traps<1>(&hostTable);
    editHandle = {};
    editHandle.call_edit_section_param = CallEditSectionParam;
    editHandle.get_host_app_window = GetHostAppWindow;
    Traps<2>(&editHandle);
    section = scene.section;
    Traps<3>(&section);
    cache = scene.cache;
    Traps<4>(&cache);
    // translate knows its handle: the scene's own.
    Traps<5>(&scene.config);
}

// --- The plug-in's file opens, seen through its import table -------------

decltype(&::CreateFileW) realCreateFileW = nullptr;

HANDLE WINAPI RecordingCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE templateFile)
{
    // Recorded before the real call, so that the last error the plug-in finds afterwards is the
    // one CreateFileW itself left. The name is kept exactly as passed, prefix included, which
    // OpenedWithPrefix relies on.
    listOpens.push_back(name);
    return realCreateFileW(name, access, share, security, disposition, flags, templateFile);
}

// Points the plug-in's import of kernel32's CreateFileW at ours.
bool HookCreateFileW(HMODULE module)
{
    // What HookImport returns is kept as the real function, and RecordingCreateFileW calls through
    // it; null counts as a failure, which wmain checks. The host's own calls, such as those in
    // WriteList, do not go through the plug-in's import and so are not recorded.
    realCreateFileW = reinterpret_cast<decltype(realCreateFileW)>(
        HookImport(module, "CreateFileW", reinterpret_cast<void*>(&RecordingCreateFileW)));
    return realCreateFileW != nullptr;
}

// --- Message boxes ---------------------------------------------------------

struct Box {
    std::wstring title;
    std::wstring text;
    HWND owner;
    // The scene's inSection at the moment the watcher saw the box. True is a failure in every run:
    // the command should collect its messages in the edit section and show them after leaving it.
    bool duringSection;
};
// Filled by the watcher's callback while the command waits in MessageBoxW, so read it only after
// the command has returned. Run empties it first, so it holds the boxes of the last command alone.
std::vector<Box> boxes;
// --- Files -----------------------------------------------------------------

std::wstring work;

// Makes folders by the long-path form, so that any length works.
void MakeFolder(const std::wstring& path)
{
    // The prefix makes Windows take the path literally, so it has to be absolute and written with
    // backslashes; that holds because all paths here start from work, which FullPath has made
    // absolute.
    std::wstring full = L"\\\\?\\" + path;
    // CreateDirectoryW makes only the last folder of a path, so parents must be made first, and
    // the work folder itself must be there already. A folder that already exists is fine, which
    // lets a work folder be used again.
    if (!::CreateDirectoryW(full.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        Fail("cannot make folder %s (error %lu)", Utf8(path).c_str(), ::GetLastError());
    }
}

void WriteList(const std::wstring& path, const std::string& bytes)
{
    std::wstring full = L"\\\\?\\" + path;
    // CREATE_ALWAYS empties a list left at the same path, which the memo runs need, as they write
    // one path again in each encoding. The bytes go out untouched, so encoding, byte order mark
    // and line ends are just what the caller spelled out.
    HANDLE file = ::CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot write %s (error %lu)", Utf8(path).c_str(), ::GetLastError());
        return;
    }
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::wstring Wide(const std::string& utf8)
{
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of turning into replacement
    // characters; the size is then 0 and the result an empty string. Otherwise this mirrors Utf8,
    // with the counted null cut off at the end.
    int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
    std::wstring text(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, text.data(), size);
    text.resize(text.size() - 1);
    return text;
}

// The English file's plug-in section, as the editor reads it.
bool LoadEnglish()
{
    // A file that cannot be opened is not reported at this point; bytes simply stays empty.
    std::string bytes;
    if (FILE* file = std::fopen(ENGLISH_FILE, "rb")) {
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
            bytes.append(block, got);
        }
        std::fclose(file);
    }
    LanguageFile english = ReadLanguageFile(bytes);
    for (const std::string& fault : english.faults) {
        Fail("the English file: %s", fault.c_str());
    }
    auto section = english.sections.find("cueharvest_link.aux2");
    if (section == english.sections.end() || section->second.empty()) {
        Fail("the English file %s has no [cueharvest_link.aux2] entries", ENGLISH_FILE);
        return false;
    }
    for (const auto& entry : section->second) {
        // The only place that fills scene.language, so commands run before this call get the
        // Japanese texts. Nothing empties it again: from here to the end of the run the editor is
        // an English one.
        scene.language[Wide(entry.first)] = Wide(entry.second);
    }
    return true;
}

// Fails on any Japanese in text but the plug-in's name and the paths.
void CheckEnglish(const std::wstring& text, std::vector<std::wstring> names, const char* what)
{
    // names is taken by value so that the plug-in's own name, which stays Japanese in English too,
    // can be added without touching the caller's list of paths.
    names.push_back(L"cueHarvest連携");
    if (HasJapaneseBesides(text, names)) {
        Fail("Japanese left in an English %s: '%s'", what, Utf8(text).c_str());
    }
}

std::wstring FullPath(const std::wstring& path)
{
    // GetFullPathNameW returns 0 on failure and the size it needs, not a length, when the buffer
    // is too small. In both cases the path is returned as it came.
    wchar_t full[4096];
    DWORD length = ::GetFullPathNameW(path.c_str(), 4096, full, nullptr);
    return length > 0 && length < 4096 ? std::wstring(full, length) : path;
}

// --- Running the commands --------------------------------------------------

void Run(const Menu& menu, const char* name)
{
    // Clears what the last command recorded, runs the command, then makes the checks that hold for
    // every run and prints what the plug-in said. scene.marks and scene.infoAsked are left alone:
    // marks build up from one run to the next, and a test that needs either empty has to clear it
    // itself.
    scenario = name;
    boxes.clear();
    scene.markCalls.clear();
    scene.log.clear();
    listOpens.clear();
    int entered = sectionsEntered;
    menu.callback(menu.param);
    // The box, if any, has been read by now: MessageBoxW returns only once
    // the watcher closed it.
    for (const std::string& fault : scene.faults) {
        Fail("%s", fault.c_str());
    }
    // Emptied once reported, so that a fault is counted under the run that caused it and not again
    // under the next.
    scene.faults.clear();
    // One section per command means that the scene cannot change between reading its objects and
    // setting the marks. While rendering, the count does not move, so it is not checked.
    if (!rendering && sectionsEntered != entered + 1) {
        Fail("the command entered %d edit sections, not one", sectionsEntered - entered);
    }
    for (const Box& box : boxes) {
        if (box.owner != mainWindow) {
            Fail("a message box not owned by the editor's window");
        }
        if (box.duringSection) {
            Fail("a message box shown inside the edit section, with the editor locked");
        }
        if (box.title != L"cueHarvest連携") {
            Fail("a message box titled '%s'", Utf8(box.title).c_str());
        }
    }
    std::printf("[%s] %zu mark(s) set, %zu log line(s), %zu box(es)\n", name, scene.markCalls.size(),
                scene.log.size(), boxes.size());
    for (const std::wstring& line : scene.log) {
        std::printf("  log: %s\n", Utf8(line).c_str());
    }
    for (const Box& box : boxes) {
        std::printf("  box: %s\n", Utf8(box.text).c_str());
    }
}

std::wstring AllLog()
{
    // Each line is ended with a newline so that a check can pin the end of a line: looking for
    // ".txt\n" also proves that nothing follows the path.
    std::wstring all;
    for (const std::wstring& line : scene.log) {
        all += line + L"\n";
    }
    return all;
}

std::wstring OneBox()
{
    // With none or several boxes this returns an empty string rather than indexing, so the
    // caller's comparison fails as well and the run goes on.
    if (boxes.size() != 1) {
        Fail("%zu message boxes, not one", boxes.size());
        return std::wstring();
    }
    return boxes[0].text;
}

template <typename Function>
Function Export(HMODULE module, const char* name)
{
    // Going through void* avoids the compiler's warning about a cast between unlike function
    // types. An export that is missing comes back as null, which wmain tests before any call.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Looks for the whole name with its long-path prefix, so opening the right file by its plain path
// still fails. Only the opens of the last Run are there to search, and on failure they are
// printed.
bool OpenedWithPrefix(const std::wstring& listPath)
{
    for (const std::wstring& name : listOpens) {
        if (name == L"\\\\?\\" + listPath) {
            return true;
        }
    }
    Fail("the plug-in never opened \\\\?\\%s; it opened:", Utf8(listPath).c_str());
    for (const std::wstring& name : listOpens) {
        std::printf("  %s\n", Utf8(name).c_str());
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::printf("usage: aviutl2_host.exe <plug-in .aux2> <work folder>\n");
        return 2;
    }
    // Unbuffered, so that the lines printed so far are not lost if the plug-in crashes the
    // process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    std::printf("a 64-bit process%s\n", wow64 ? " under WoW64 (impossible)" : "");

    // Made absolute before any path is built on it, since a path with the long-path prefix is not
    // resolved against the current folder.
    work = FullPath(argv[2]);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"aviutl2_host";
    ::RegisterClassW(&windowClass);
    // Never shown; it exists so that GetHostAppWindow has a real window to give, against which Run
    // compares the owner of each message box.
    mainWindow = ::CreateWindowExW(0, L"aviutl2_host", L"AviUtl2 stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 320,
                                   240, nullptr, nullptr, windowClass.hInstance, nullptr);
    scenario = "set-up";
    CHECK(mainWindow != nullptr);
    // Started before the plug-in is loaded, so that a box raised at any point from then on is
    // closed instead of blocking the run. It is given this thread's id because the commands, and
    // so their boxes, run on this thread.
    BoxWatcher watcher = WatchBoxes(::GetCurrentThreadId(), [](const WatchedBox& box) {
        boxes.push_back({box.title, box.text, box.owner, scene.inSection});
    });

    scenario = "exports";
    HMODULE plugin = ::LoadLibraryW(argv[1]);
    if (plugin == nullptr) {
        std::printf("FAILED: LoadLibrary of the plug-in failed (error %lu)\n", ::GetLastError());
        return 1;
    }
    auto initializeLogger = Export<void (*)(LOG_HANDLE*)>(plugin, "InitializeLogger");
    auto initializeCache = Export<void (*)(CACHE_HANDLE*)>(plugin, "InitializeCache");
    auto initializeConfig = Export<void (*)(CONFIG_HANDLE*)>(plugin, "InitializeConfig");
    auto requiredVersion = Export<uint32_t (*)()>(plugin, "RequiredVersion");
    auto initializePlugin = Export<bool (*)(uint32_t)>(plugin, "InitializePlugin");
    auto commonTable = Export<COMMON_PLUGIN_TABLE* (*)()>(plugin, "GetCommonPluginTable");
    auto registerPlugin = Export<void (*)(HOST_APP_TABLE*)>(plugin, "RegisterPlugin");
    // Ends the run at once, because the calls below would go through a null pointer.
    if (!initializeLogger || !initializeCache || !initializeConfig || !requiredVersion || !initializePlugin || !commonTable || !registerPlugin) {
        std::printf("FAILED: an export is missing\n");
        return 1;
    }
    CHECK(HookCreateFileW(plugin));

    // As the editor: logger, config and cache, version, then registration.
    BuildTables();
    initializeLogger(&scene.logger);
    initializeConfig(&scene.config);
    initializeCache(&cache);
    // 2010400 is the lowest version the plug-in accepts. The calls below test both sides of that
    // edge: 2010399, one less, is refused, while 2010400 itself and the later 2020000 are taken.
    CHECK(requiredVersion() == 2010400);
    CHECK(!initializePlugin(2010300));
    CHECK(!initializePlugin(2010399));
    // Should a host register a plug-in that refused it, it offers nothing.
    scenario = "registration on a host too old";
    registerPlugin(&hostTable);
    CHECK(editHandlesMade == 0 && objectMenus.empty() && editMenus.empty());
    scenario = "exports";
    // An accepted version has to be the last one given before the real registration, as the check
    // above shows that a refusal carries over into RegisterPlugin.
    CHECK(initializePlugin(2020000));
    CHECK(initializePlugin(2010400));
    COMMON_PLUGIN_TABLE* table = commonTable();
    CHECK(table != nullptr && std::wstring(table->name) == L"cueHarvest連携");
    CHECK(table != nullptr &&
          std::wstring(table->information) == L"cueHarvest連携プラグイン v" WIDE(PLUGIN_VERSION) L" by Tessellwick");
    scenario = "registration";
    registerPlugin(&hostTable);
    CHECK(editHandlesMade == 1);
    CHECK(objectMenus.size() == 1 && objectMenus[0].name == L"cueHarvestのリストでマークを付ける");
    CHECK(editMenus.size() == 1 && editMenus[0].name == L"cueHarvestのリストでマークを付ける（すべての動画）");
    if (objectMenus.size() != 1 || editMenus.size() != 1) {
        std::printf("FAILED: the commands were not registered; %d failure(s)\n", failures);
        return 1;
    }
    // References into the two vectors: they hold only as long as no further command is registered,
    // since a push_back may move the elements.
    const Menu& selectedCommand = objectMenus[0];
    const Menu& sceneCommand = editMenus[0];

    // The scene, at 30 fps, and its files. Every video is known to the
    // editor's cache but one.
    scene.info.rate = 30;
    scene.info.scale = 1;
    scene.info.layer_max = 9;
    scene.unknownVideosFail = true;
    // Makes the video known to the scene's cache and returns its path in the form an object takes,
    // so naming a video in an object list is enough to register it. A later call for the same path
    // replaces its rate and length, which the tests of scene rates use.
    auto video = [](const std::wstring& path, int rate, int scale, int frames) {
        scene.videos[path] = FakeVideo(rate, scale, frames);
        return Utf8(path);
    };
    std::wstring japaneseFolder = work + L"\\録画 テスト";
    MakeFolder(japaneseFolder);
    std::wstring japanese = japaneseFolder + L"\\ビデオ①.ts";
    // The object shows video frames 0 to 29 at scene frames 0 to 29. So 0 and 29 test its two
    // ends, 5 and 12 meet marks that are already there, and 30 is the first frame past the end.
    WriteList(japanese + L".txt", "0\r\n5\r\n12\r\n29\r\n30\r\n");
    // Outside Shift_JIS, two of them past U+FFFF (a surrogate pair each).
    std::wstring unicodeFolder = work + L"\\\U0001F3AC 한국어";
    MakeFolder(unicodeFolder);
    std::wstring unicode = unicodeFolder + L"\\\U00020BB7野家 ñ.ts";
    WriteList(unicode + L".txt", "3\n4\n");
    std::wstring longPath = work;
    for (int n = 0; n < 3; ++n) {
        longPath += L"\\" + std::wstring(90, static_cast<wchar_t>(L'a' + n));
        MakeFolder(longPath);
    }
    longPath += L"\\長い.ts";
    // The three folders add 3 x 91 = 273 characters and the file name 6, so with ".txt" the list's
    // path is the work folder's length plus 283. That passes 300, well beyond the usual limit of
    // 260, once the work folder's path has 18 characters or more; a shorter one fails here.
    CHECK(longPath.size() + 4 > 300);
    WriteList(longPath + L".txt", "1\n");
    std::wstring trimmed = work + L"\\trimmed.ts";
    WriteList(trimmed + L".txt", "14\n15\n20\n");
    std::wstring skipped = work + L"\\skipped.ts";
    WriteList(skipped + L".txt", "3\n");
    // No list is written for this one, so that the plug-in has to report it missing.
    std::wstring missing = work + L"\\missing.ts";
    std::wstring busy = work + L"\\busy.ts";
    WriteList(busy + L".txt", "7\n");
    std::wstring ntsc = work + L"\\ntsc.ts";
    WriteList(ntsc + L".txt", "1\n");
    std::wstring unreadable = work + L"\\unreadable.ts";
    WriteList(unreadable + L".txt", "1\n");

    // Each entry gives layer, first and last frame, whether it is a video, path, and where needed
    // the playback range and speed. Layers and frames count from 0 here but from 1 in the
    // plug-in's messages: layer 7, frame 700 is told as 8 and 701. The position in the list is
    // what scene.selected and scene.focus refer to. The unreadable video goes through Utf8 instead
    // of video, so the cache does not know it.
    const std::vector<FakeObject> allObjects = {
        {0, 0, 29, true, video(japanese, 30, 1, 1000)},
        {1, 100, 129, true, video(longPath, 30, 1, 1000)},
        {2, 200, 229, true, video(trimmed, 30, 1, 1000), "0.500,1.500,再生範囲,0"},
        {3, 300, 329, true, video(skipped, 30, 1, 1000), "0.000,1.000,再生範囲,0", "50.00"},
        {4, 400, 429, false, ""},
        {5, 500, 529, true, video(missing, 30, 1, 1000)},
        {6, 600, 629, true, video(busy, 30, 1, 1000)},
        {7, 700, 1299, true, video(ntsc, 30000, 1001, 1000), "0.000,20.000,再生範囲,0"},
        {8, 1400, 1429, true, Utf8(unreadable)},
        {9, 1500, 1529, true, video(unicode, 30, 1, 1000)},
    };
    const std::vector<std::wstring> paths = {japanese, longPath, trimmed, skipped, missing,
                                             busy,     ntsc,     unreadable, unicode};
    // Frame 12's mark is one the host's list leaves out; only its memo shows it.
    const std::map<int, std::wstring> firstMarks = {{5, L"メモ"}, {12, L"隠れたメモ"}};
    scene.objects = allObjects;
    scene.marks = firstMarks;
    scene.marksUnlisted = {12};

    scene.selected = {0};
    Run(selectedCommand, "selected video with a Japanese path and a mark the list leaves out");
    CHECK((scene.markCalls == std::vector<int>{0, 29}));
    CHECK(scene.marks[5] == L"メモ" && scene.marks[12] == L"隠れたメモ");
    CHECK(boxes.empty());
    CHECK(scene.log.size() == 1);
    // The four counts add up to the five frames of the list: 0 and 29 are new, 5 and 12 already
    // marked, none counted for an earlier object, and 30 out of range.
    CHECK(AllLog() == L"cueHarvest連携: 新しいマーク 2、マーク済み 2、先のオブジェクトで数えた 0、範囲外 1（動画 30 fps、シーン 30 fps）。 "
                      L"レイヤー 1、開始フレーム 1: " +
                          japanese + L".txt\n");
    CHECK((scene.infoAsked == std::vector<std::wstring>{japanese}));
    OpenedWithPrefix(japanese + L".txt");

    scene.selected = {9};
    // Run does not clear this, so without it the path asked about in the run before would still be
    // listed.
    scene.infoAsked.clear();
    Run(selectedCommand, "a path outside Shift_JIS, with surrogate pairs");
    CHECK((scene.markCalls == std::vector<int>{1503, 1504}));
    CHECK((scene.infoAsked == std::vector<std::wstring>{unicode}));
    CHECK_CONTAINS(AllLog(), L": " + unicode + L".txt\n");
    OpenedWithPrefix(unicode + L".txt");

    // With nothing selected, the command has to fall back on the focused object.
    scene.selected.clear();
    scene.focus = 2;
    Run(selectedCommand, "focused video with a trimmed head");
    // The range starts at 0.500 s, which is video frame 15 at 30 fps, and the object starts at
    // scene frame 200. So 15 lands on 200 and 20 on 205, while 14 lies before the range and is the
    // one counted as out of range.
    CHECK((scene.markCalls == std::vector<int>{200, 205}));
    CHECK(boxes.empty());
    CHECK_CONTAINS(AllLog(), L"新しいマーク 2、マーク済み 0、先のオブジェクトで数えた 0、範囲外 1（");

    // The same recording's next piece, video frames 45-74.
    scene.objects.push_back({2, 230, 259, true, video(trimmed, 30, 1, 1000), "1.500,2.500,再生範囲,0"});
    // Index 10 is the object just added, after the ten of allObjects. Both pieces play one
    // recording, so the list is opened once, yet each piece gets its own log line.
    scene.selected = {2, 10};
    Run(selectedCommand, "a recording in two pieces reads its list once");
    CHECK(std::count(listOpens.begin(), listOpens.end(), L"\\\\?\\" + trimmed + L".txt") == 1);
    CHECK(scene.log.size() == 2);
    scene.objects = allObjects;

    scene.selected = {7, 8};
    Run(selectedCommand, "a video of another rate, and one the editor cannot read");
    CHECK(scene.markCalls.empty());
    std::wstring box = OneBox();
    CHECK(box == L"レイヤー 8、開始フレーム 701: " + ntsc +
                     L"\nこのオブジェクトはスキップしました。動画とシーンのフレームレートが違います。動画: 29.97 fps"
                     L" (30000/1001)、シーン: 30 fps。シーンの設定で、フレームレートを動画と同じ値にしてから、動画を"
                     L"置き直してください。\n\n"
                     L"レイヤー 9、開始フレーム 1401: " +
                     unreadable +
                     L"\nこのオブジェクトはスキップしました。AviUtl2 が動画の情報を読めません（ファイルがない、"
                     L"読めない形式など）。");
    CHECK(scene.log.size() == 2 && scene.log[0].find(L"cueHarvest連携: このオブジェクトはスキップしました。動画とシーンの"
                                                     L"フレームレートが違います。動画: 29.97 fps (30000/1001)") == 0);

    scene.selected = {4};
    Run(selectedCommand, "no video among the selected");
    CHECK(scene.markCalls.empty());
    CHECK(OneBox() == L"選択したオブジェクトに動画ファイルのオブジェクトがありません。");

    // Holds the list open for writing, as a program still busy with it would. A reader that does
    // not itself allow write sharing is refused for as long as this handle is open, so it is
    // closed right after the run and the next one finds the list free.
    HANDLE writer = ::CreateFileW((busy + L".txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    CHECK(writer != INVALID_HANDLE_VALUE);
    Run(sceneCommand, "every video of the scene");
    ::CloseHandle(writer);
    // Only list frame 1 of the long path, at 100 + 1, is new. The other lists that can be read had
    // their frames marked by the runs above, and the remaining videos are refused or have no list
    // to read.
    CHECK((scene.markCalls == std::vector<int>{101}));
    CHECK(OpenedWithPrefix(longPath + L".txt"));
    // One line for each of the nine videos, marked or not; the object on layer 4 is no video and
    // gets none.
    CHECK(scene.log.size() == 9);
    CHECK_CONTAINS(AllLog(), L": " + longPath + L".txt\n");
    box = OneBox();
    CHECK(box.find(L"1 フレームにマークを付けました。\n\n") == 0);
    CHECK_CONTAINS(box, L"レイヤー 4、開始フレーム 301: " + skipped +
                            L"\nこのオブジェクトはスキップしました。再生速度が 100 ではありません。");
    CHECK_CONTAINS(box, L"レイヤー 6、開始フレーム 501: " + missing +
                            L".txt\n動画と同じフォルダにフレームリストがありません。");
    CHECK_CONTAINS(box, L"レイヤー 7、開始フレーム 601: " + busy +
                            L".txt\nフレームリストは書き込み中です。書き終わってから、もう一度実行してください。");

    Run(sceneCommand, "the scene again, with the list written");
    // Frame 7 of the list that was held open before, on the object that starts at 600.
    CHECK((scene.markCalls == std::vector<int>{607}));

    scene.objects.resize(5);  // only the first five are left
    // At normal speed the object refused until now is marked: list frame 3 on an object starting
    // at 300 gives 303.
    scene.objects[3].speed = "100.00";
    Run(sceneCommand, "the scene once more: nothing new but the video sped right");
    CHECK((scene.markCalls == std::vector<int>{303}));
    Run(sceneCommand, "and again");
    CHECK(scene.markCalls.empty());
    CHECK(OneBox() == L"新しく付けたマークはありません。リストのフレームはすべてマーク済みか、オブジェクトの範囲外でした。");

    rendering = true;
    Run(sceneCommand, "while the editor takes no edit");
    rendering = false;
    CHECK(scene.markCalls.empty());
    CHECK(OneBox() == L"AviUtl2 が編集を受け付けませんでした（ファイル出力中など）。マークは付けていません。\n"
                      L"少し待ってから、もう一度実行してください。");
    CHECK(AllLog() == L"cueHarvest連携: AviUtl2 が編集を受け付けませんでした（ファイル出力中など）。"
                      L"マークは付けていません。\n");

    scenario = "end";
    // Marks have built up over all the runs so far, so this also catches a frame marked by mistake
    // in a run whose own checks did not look for it. The lists held bare numbers, hence the empty
    // memos, and the two memos that were there first must be unchanged.
    std::map<int, std::wstring> expected = {{0, L""},   {5, L"メモ"}, {12, L"隠れたメモ"}, {29, L""},
                                            {101, L""}, {200, L""},  {205, L""},        {303, L""},
                                            {607, L""}, {1503, L""}, {1504, L""}};
    CHECK(scene.marks == expected);

    // Videos that do not play plainly, by what the editor says of them
    // beyond their items' texts: each refused with what was found.
    std::wstring plain = work + L"\\plain.ts";
    WriteList(plain + L".txt", "2\n");
    std::vector<FakeObject> unplain;
    // Seven copies of one video on layers 0 to 6, all over the same frames. Layers 1 to 6 each get
    // a single fault below and layer 0 stays plain, so exactly one mark, at frame 2, may come out
    // of the run.
    for (int layer = 0; layer < 7; ++layer) {
        unplain.push_back({layer, 0, 29, true, video(plain, 30, 1, 1000)});
    }
    // Last, so that it is no control above the others.
    unplain[6].timeControlEffect = true;
    unplain[1].sections = 2;
    unplain[2].positionTrack.timecontrol = true;
    unplain[3].positionTrack.accelerate = true;
    unplain[4].positionTrack.decelerate = true;
    unplain[5].speedTrack.mode = L"直線移動";
    scene.objects = unplain;
    scene.marks.clear();
    Run(sceneCommand, "time control, a mid-point, 加速, 減速, a moving 再生速度, and one plain video");
    CHECK((scene.markCalls == std::vector<int>{2}));
    box = OneBox();
    const std::wstring skippedAt = L"\nこのオブジェクトはスキップしました。";
    CHECK_CONTAINS(box, L"レイヤー 7、開始フレーム 1: " + plain + skippedAt + L"時間制御(オブジェクト)が付いているため");
    CHECK_CONTAINS(box, L"レイヤー 2、開始フレーム 1: " + plain + skippedAt + L"オブジェクトに中間点があります。");
    CHECK_CONTAINS(box, L"レイヤー 3、開始フレーム 1: " + plain + skippedAt + L"再生位置が時間制御されています。");
    CHECK_CONTAINS(box, L"レイヤー 4、開始フレーム 1: " + plain + skippedAt + L"再生位置に加速か減速が付いています。");
    CHECK_CONTAINS(box, L"レイヤー 5、開始フレーム 1: " + plain + skippedAt + L"再生位置に加速か減速が付いています。");
    CHECK_CONTAINS(box, L"レイヤー 6、開始フレーム 1: " + plain + skippedAt + L"再生速度が一定の 100 ではありません");
    CHECK(scene.log.size() == 7);

    // A 時間制御(オブジェクト) on a layer above retimes the videos it reaches:
    // each such video is refused, naming where the control is.
    struct Controlled {
        const char* name;
        int videoLayer;
        std::vector<FakeObject> others;
        const wchar_t* refusedBy;  // the control's place as the box gives it; null: marked
    };
    FakeObject plainOther{1, 0, 9, true, video(plain, 30, 1, 1000)};
    // The control's text says how many layers down it reaches: "1" touches layer 2 but not layer
    // 3, while "0" still reaches five layers down. It must also share a frame with the video, so
    // one starting at 30 misses a video ending at 29 and one starting at 29 catches it. In the
    // last case a search that stopped at the first object on the layer would miss the control.
    const Controlled controlled[] = {
        {"one layer below a control of 1", 2, {FakeTimeControl(1, 0, 99, "1")}, L"レイヤー 2、開始フレーム 1 の"},
        {"two layers below a control of 1", 3, {FakeTimeControl(1, 0, 99, "1")}, nullptr},
        {"five layers below a control of 0", 6, {FakeTimeControl(1, 0, 99, "0")}, L"レイヤー 2、開始フレーム 1 の"},
        {"a control after the video's frames", 2, {FakeTimeControl(1, 30, 99, "0")}, nullptr},
        {"a control on a layer below the video", 2, {FakeTimeControl(3, 0, 99, "0")}, nullptr},
        {"a control on the video's last frame alone", 2, {FakeTimeControl(1, 29, 99, "1")},
         L"レイヤー 2、開始フレーム 30 の"},
        {"a control after another object on its layer", 2, {plainOther, FakeTimeControl(1, 10, 19, "1")},
         L"レイヤー 2、開始フレーム 11 の"},
    };
    for (const Controlled& c : controlled) {
        scene.objects = {{c.videoLayer, 0, 29, true, video(plain, 30, 1, 1000)}};
        scene.objects.insert(scene.objects.end(), c.others.begin(), c.others.end());
        scene.selected = {0};
        // Cleared for each case, as all of them use the same list and frame 2 would otherwise be
        // marked already.
        scene.marks.clear();
        Run(selectedCommand, c.name);
        if (c.refusedBy == nullptr) {
            CHECK((scene.markCalls == std::vector<int>{2}));
            CHECK(boxes.empty());
            continue;
        }
        CHECK(scene.markCalls.empty());
        CHECK_CONTAINS(OneBox(), skippedAt + c.refusedBy + L"時間制御(オブジェクト)がこの動画にかかっているため");
    }
    scene.objects = {{0, 0, 29, true, video(plain, 30, 1, 1000)}, FakeTimeControl(1, 0, 29, "1"),
                     {2, 0, 29, true, video(plain, 30, 1, 1000)}};
    scene.selected.clear();
    scene.marks.clear();
    Run(sceneCommand, "every video: the one above a control marked, the one below refused");
    CHECK((scene.markCalls == std::vector<int>{2}));
    CHECK_CONTAINS(OneBox(), L"レイヤー 3、開始フレーム 1: " + plain + skippedAt + L"レイヤー 2、開始フレーム 1 の");

    // 動画ファイル's items whose meaning the plug-in does not know but at 0.
    std::vector<FakeObject> items(3, FakeObject{0, 0, 29, true, video(plain, 30, 1, 1000)});
    // One item differs per object: the first two are refused for a value of 1, while the third,
    // with an explicit "0", is accepted and gives the only mark.
    items[1].layer = 1;
    items[2].layer = 2;
    items[0].track = "1";
    items[1].fpsAdjust = "1";
    items[2].fpsAdjust = "0";
    scene.objects = items;
    scene.marks.clear();
    Run(sceneCommand, "トラック 1, fps調整 1, and fps調整 0");
    CHECK((scene.markCalls == std::vector<int>{2}));
    box = OneBox();
    CHECK_CONTAINS(box, L"レイヤー 1、開始フレーム 1: " + plain + skippedAt + L"動画ファイルの「トラック」が 0 ではありません。");
    CHECK_CONTAINS(box, L"レイヤー 2、開始フレーム 1: " + plain + skippedAt + L"動画ファイルの「fps調整」が 0 ではありません。");

    // Scene rates: 480 fps is marked; from 500 fps the range no longer tells
    // one length from the next.
    struct Fast {
        int rate;
        const char* position;
        bool marked;
    };
    // Ranges are written to the millisecond. At 480 fps a frame lasts 2.083 ms, so frames 1 and 31
    // become 0.002 and 0.065 and the 30 frames can still be told. At 600 fps a frame is 1.667 ms,
    // less than the rounding can separate reliably.
    for (const Fast& fast : {Fast{480, "0.002,0.065,再生範囲,0", true}, Fast{600, "0.002,0.052,再生範囲,0", false},
                             Fast{1000, "0.001,1.001,再生範囲,0", false}}) {
        scene.info.rate = fast.rate;
        // The video is registered again at the scene's own rate, so a difference of rates cannot
        // be what refuses it.
        scene.objects = {{0, 0, fast.rate == 1000 ? 999 : 29, true, video(plain, fast.rate, 1, 100000),
                          fast.position}};
        scene.marks.clear();
        std::string name = "a scene at " + std::to_string(fast.rate) + " fps";
        Run(sceneCommand, name.c_str());
        CHECK(scene.markCalls.size() == (fast.marked ? 1u : 0u));
        if (!fast.marked) {
            CHECK_CONTAINS(OneBox(), L"シーンのフレームレートが 500 fps 以上のため");
        }
    }

    // The box names the exact rate to set, whichever side is not whole.
    scene.info.rate = 60000;
    scene.info.scale = 1001;
    // 60 frames at 60000/1001 fps last 1.001 s, so the range fits the object and only the rates
    // are left to object to.
    scene.objects = {{0, 0, 59, true, video(plain, 30, 1, 1000), "0.000,1.001,再生範囲,0"}};
    Run(sceneCommand, "a 30 fps video in a 60000/1001 scene");
    CHECK_CONTAINS(OneBox(), L"動画: 30 fps、シーン: 59.94 fps (60000/1001)。");
    scene.info.rate = 30;
    scene.info.scale = 1;

    // A host that ran the command, yet answered false: the marks are told.
    scene.objects = {{0, 0, 29, true, video(plain, 30, 1, 1000)}};
    scene.marks.clear();
    // Unlike rendering, the callback does run here, so the plug-in cannot go by the returned false
    // alone: it must log the new mark and show no box saying that the edit was refused.
    answersFalse = true;
    Run(sceneCommand, "a host that runs the command and answers false");
    answersFalse = false;
    CHECK((scene.markCalls == std::vector<int>{2}));
    CHECK(boxes.empty());
    CHECK(scene.log.size() == 1 && scene.log[0].find(L"cueHarvest連携: 新しいマーク 1、") == 0);

    // The text after a number becomes the new mark's memo, in the list's
    // own encoding.
    const std::wstring shiftJisLines = L"120 シーン A\r\n20\tCM  \r\n30,本編\r\n40: 次回予告\r\n100、ＣＭ\r\n"
                                       L"50abc\r\n12 34\r\n60\r\n62 ｱｲ①\r\n";
    // Past Shift_JIS, a surrogate pair.
    const std::wstring memoLines = shiftJisLines + L"61 \U0001F3AC\r\n";
    // What separates number and memo (space, tab, comma, colon, Japanese comma or nothing) is
    // dropped, and so are blanks at the end: "20\tCM  " gives "CM". In "12 34" only the first
    // number is a frame and "34" is its memo; a bare "60" gets an empty one.
    std::map<int, std::wstring> shiftJisMarks = {
        {120, L"シーン A"}, {20, L"CM"}, {30, L"本編"}, {40, L"次回予告"}, {100, L"ＣＭ"},
        {50, L"abc"},     {12, L"34"}, {60, L""},     {62, L"ｱｲ①"}};
    std::map<int, std::wstring> memoMarks = shiftJisMarks;
    memoMarks[61] = L"\U0001F3AC";
    // Code page 932 needs at most two bytes for a UTF-16 unit, so twice the length is always
    // enough; the string is then cut to the number of bytes written.
    std::string shiftJis(shiftJisLines.size() * 2, '\0');
    shiftJis.resize(static_cast<size_t>(::WideCharToMultiByte(932, 0, shiftJisLines.c_str(),
                                                              static_cast<int>(shiftJisLines.size()),
                                                              shiftJis.data(), static_cast<int>(shiftJis.size()),
                                                              nullptr, nullptr)));
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    // wchar_t is a 16-bit unit on Windows, so each one splits into two bytes and a surrogate pair
    // goes out as two units in a row. The two strings differ only in byte order, which their
    // opening marks announce.
    for (wchar_t unit : memoLines) {
        utf16le += static_cast<char>(unit & 0xFF);
        utf16le += static_cast<char>(unit >> 8);
        utf16be += static_cast<char>(unit >> 8);
        utf16be += static_cast<char>(unit & 0xFF);
    }
    struct Encoded {
        const char* name;
        std::string bytes;
        std::map<int, std::wstring> marks;
    };
    const Encoded encodings[] = {
        {"memos in UTF-8 without a mark", Utf8(memoLines), memoMarks},
        {"memos in UTF-8 with its mark", "\xEF\xBB\xBF" + Utf8(memoLines), memoMarks},
        {"memos in Shift_JIS", shiftJis, shiftJisMarks},
        {"memos in UTF-16 LE", utf16le, memoMarks},
        {"memos in UTF-16 BE", utf16be, memoMarks},
    };
    std::wstring memoVideo = work + L"\\memos.ts";
    for (const Encoded& encoded : encodings) {
        WriteList(memoVideo + L".txt", encoded.bytes);
        scene.objects = {{0, 0, 299, true, video(memoVideo, 30, 1, 1000), "0.000,10.000,再生範囲,0"}};
        scene.marks.clear();
        Run(sceneCommand, encoded.name);
        CHECK(scene.marks == encoded.marks);
        for (const auto& mark : scene.marks) {
            // Prints just the marks that are wrong or should not be there; a mark that is missing
            // shows only through the check above.
            auto expected = encoded.marks.find(mark.first);
            if (expected == encoded.marks.end() || expected->second != mark.second) {
                std::printf("  frame %d has the memo '%s'\n", mark.first, Utf8(mark.second).c_str());
            }
        }
        CHECK(boxes.empty());
    }

    // The same scene with the editor in English: every box and log line in
    // English alone, but for the plug-in's name and the paths.
    scenario = "English";
    CHECK(LoadEnglish());
    // Objects and marks go back to their first state, so that the first video gives the same
    // counts in English as it did in Japanese.
    scene.objects = allObjects;
    scene.marks = firstMarks;
    // Looks at the boxes and log of the last Run, so call it after each command and before the
    // next one clears them.
    auto checkEnglish = [&]() {
        for (const Box& shown : boxes) {
            CheckEnglish(shown.text, paths, "box");
        }
        for (const std::wstring& line : scene.log) {
            CheckEnglish(line, paths, "log line");
        }
    };
    scene.selected = {7, 8};
    Run(selectedCommand, "English: a video of another rate, and one the editor cannot read");
    checkEnglish();
    CHECK(OneBox() == L"Layer 8, start frame 701: " + ntsc +
                          L"\nThis object was skipped: the video's frame rate does not match the scene's. Video: "
                          L"29.97 fps (30000/1001), scene: 30 fps. In SettingScene, set the frame rate to the "
                          L"video's, then place the video again.\n\nLayer 9, start frame 1401: " +
                          unreadable +
                          L"\nThis object was skipped: AviUtl2 cannot read the video's information (a missing "
                          L"file, a format it cannot read, ...).");
    scene.selected = {4};
    Run(selectedCommand, "English: no video among the selected");
    checkEnglish();
    CHECK(OneBox() == L"None of the selected objects is a VideoFile object.");
    writer = ::CreateFileW((busy + L".txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    Run(sceneCommand, "English: every video of the scene");
    ::CloseHandle(writer);
    checkEnglish();
    CHECK(scene.log.size() == 9);
    CHECK_CONTAINS(OneBox(), L"Layer 7, start frame 601: " + busy +
                                 L".txt\nThe frame list is being written. Run the command again when it is done.");
    CHECK(scene.log[0] == L"cueHarvest連携: New marks 2, already marked 2, counted for an object before 0, out of "
                          L"range 1 (video 30 fps, scene 30 fps). Layer 1, start frame 1: " +
                              japanese + L".txt");
    rendering = true;
    Run(sceneCommand, "English: while the editor takes no edit");
    rendering = false;
    CHECK(OneBox() == L"AviUtl2 did not accept the edit (while exporting a file, for example). No frame was "
                      L"marked.\nWait a moment, then run the command again.");
    checkEnglish();

    // This video has two reasons to be refused, the control one layer above it and, set below, its
    // track; the box must give the control. The video added on layer 3 is out of the control's
    // reach of one layer, so its fps item is what refuses it.
    scene.objects = {{2, 0, 29, true, video(plain, 30, 1, 1000)}, FakeTimeControl(1, 0, 29, "1")};
    scene.objects[0].track = "2";
    scene.objects.push_back({3, 0, 29, true, video(plain, 30, 1, 1000)});
    scene.objects.back().fpsAdjust = "1";
    Run(sceneCommand, "English: a control above, トラック 2 and fps調整 1");
    checkEnglish();
    box = OneBox();
    CHECK_CONTAINS(box, L"Layer 3, start frame 1: " + plain +
                            L"\nThis object was skipped: the TimeControl(Object) on layer 2, start frame 1, retimes it");
    CHECK_CONTAINS(box, L"Layer 4, start frame 1: " + plain +
                            L"\nThis object was skipped: VideoFile's fps adjustment item is not 0.");

    StopWatching(watcher);
    std::printf("aviutl2 host checks %s: %d failure(s)\n", failures == 0 ? "passed" : "FAILED", failures);
    // The exit code is 0 only with no failure at all, 1 when a check failed or the run had to stop
    // early, and 2 for wrong arguments.
    return failures == 0 ? 0 : 1;
}

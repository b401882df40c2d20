// How fast a frame list is read, against the floor (a memchr line count over
// the same reads) and against the plain fgets-and-strtol reader; and whether
// memory stays flat as lists grow. Run by ./bench.sh, never by the tests.
//
// The lists are written to a temporary folder: 1M and 10M entries, LF and CR LF.
// The last three lines printed are the figures to watch, from medians:
//   reader_vs_linecount  reader time / line-count time (worst list)
//   naive_vs_reader      fgets+strtol time / reader time (worst list)
//   rss_growth_kib       peak RSS reading 10M entries minus reading 1M, in KiB
//                        (median of five processes each; worst line end)
//   aviutl2_vs_reader    the AviUtl2 command's time on a 1M list / the reader's
//                        (worst line end)
//   exedit_vs_reader     the .auf's 拡張編集 command on a 1M list with one
//                        object / the reader's (worst line end)
//   exedit_worst_vs_reader, aviutl2_worst_vs_reader  printed last: each
//                        command's time / the reader's on the same lists, each
//                        run in a fresh process (a cold heap, as in the editor
//                        after start-up), medians of 21, taking turns, the
//                        worst over every list shape (ColdShapes), after a
//                        real case in milliseconds
// A list with a 20-character memo on every line is measured beside them, the
// command against the reader; and the command's time and peak memory on an
// object of a million frames, for lists that repeat one frame, and one of a
// million distinct frames with memos, against a one-line list.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "aviutl2_fake_editor.h"
#include "exedit_command.h"
#include "fake_exedit.h"
#include "fake_host.h"
#include "frame_list_reader.h"
#include "mark_command.h"
#include "mark_list.h"
#include "temp_dir.h"

namespace {

// Numbers from a five-hour recording at 30 fps, ascending in runs, as a list
// made from scene changes or cue points would be.
constexpr int recordingFrames = 540000;

struct List {
    std::string label;   // "1M_lf"
    std::string source;  // the video's name; the list is source + ".txt"
    int entries;
    int objectFrames = recordingFrames;  // the AviUtl2 command's object, from frame 0
};

// Lines of one shape: line(i) for i below entries, lineEnd after each.
template <typename Line>
void WriteLines(const std::string& path, int entries, const char* lineEnd, Line line)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::string text;
    for (int i = 0; i < entries; ++i) {
        text.clear();
        line(i, text);
        text += lineEnd;
        std::fwrite(text.data(), 1, text.size(), file);
    }
    std::fclose(file);
}

// 20 Japanese characters, as a memo a tool would write.
constexpr char memo20[] = "場面の切り替わりを示すメモを二十文字で書く";

// A line's frame, with a memo after it where memo is not null.
void WriteList(const std::string& path, int entries, const char* lineEnd, const char* memo = nullptr)
{
    std::mt19937 random(static_cast<unsigned>(entries));
    std::uniform_int_distribution<int> jitter(0, 2);
    WriteLines(path, entries, lineEnd, [&](int i, std::string& line) {
        line.append(std::to_string((int64_t{i} * 3 + jitter(random)) % recordingFrames));
        if (memo != nullptr) {
            line.append(" ").append(memo);
        }
    });
}

// The same list as Windows PowerShell 5.1 writes it: UTF-16LE with a mark,
// CR LF; with a memo after each number where memo is not null.
void WriteUtf16List(const std::string& path, int entries, const char* memo = nullptr)
{
    WriteList(path, entries, "\r\n", memo);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::string bytes;
    for (int c; (c = std::fgetc(in)) != EOF;) {
        bytes += static_cast<char>(c);
    }
    std::fclose(in);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("\xFF\xFE", out);
    // ASCII, and the memo's three-byte UTF-8 characters, each one code unit.
    for (size_t n = 0; n < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[n]);
        unsigned unit = lead;
        if (lead >= 0xE0) {
            unit = (lead & 0x0Fu) << 12 | (static_cast<unsigned char>(bytes[n + 1]) & 0x3Fu) << 6 |
                   (static_cast<unsigned char>(bytes[n + 2]) & 0x3Fu);
            n += 3;
        } else {
            ++n;
        }
        std::fputc(static_cast<int>(unit & 0xFF), out);
        std::fputc(static_cast<int>(unit >> 8), out);
    }
    std::fclose(out);
}

int64_t ReadWithReader(const std::string& source)
{
    FrameListReader reader;
    if (!reader.Open(source.c_str())) {
        std::fprintf(stderr, "cannot open %s.txt\n", source.c_str());
        std::exit(1);
    }
    int64_t sum = 0;
    int32_t frame = 0;
    while (reader.Next(&frame)) {
        sum += frame;
    }
    reader.Close();
    return sum;
}

void Reader(benchmark::State& state, const List* list)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadWithReader(list->source));
    }
    state.SetItemsProcessed(state.iterations() * list->entries);
}

// Counts LFs through the reader's own file layer and buffer size: what any
// reader must at least spend to find the lines.
void LineCount(benchmark::State& state, const List* list)
{
    std::string path = list->source + ".txt";
    for (auto _ : state) {
        ListFile file;
        if (!ListFileOpen(path.c_str(), &file)) {
            state.SkipWithError("list did not open");
            return;
        }
        unsigned char buffer[sizeof FrameListReader{}.buffer];
        int64_t lines = 0;
        size_t got;
        while (file.Read(buffer, sizeof buffer, &got) && got != 0) {
            const unsigned char* at = buffer;
            const unsigned char* end = buffer + got;
            while ((at = static_cast<const unsigned char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr) {
                ++lines;
                ++at;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * list->entries);
}

// The reader a first version would write: fgets into a short line, then strtol.
void Naive(benchmark::State& state, const List* list)
{
    std::string path = list->source + ".txt";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) {
            state.SkipWithError("list did not open");
            return;
        }
        char line[10];
        int64_t sum = 0;
        while (std::fgets(line, sizeof line, file) != nullptr) {
            sum += std::strtol(line, nullptr, 10);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * list->entries);
}

// A whole pass as the editor drives it: file closed, then opened, on an edit
// as long as the recording, every frame readable.
void MarkingPass(benchmark::State& state, const List* list)
{
    FakeHost host;
    host.recordCalls = false;
    host.sourceName = list->source.c_str();
    host.frames.assign(recordingFrames, FRAME_STATUS{});
    for (auto _ : state) {
        host.Send(WM_FILTER_FILE_CLOSE);
        host.Send(WM_FILTER_FILE_OPEN);
    }
    state.SetItemsProcessed(state.iterations() * list->entries);
}

// A refresh of the mark list, as after a run or a press of F5: every frame's
// mark asked of the editor, and the rows handed to the window (the native
// stand-in, which draws nothing). A screenful of rows is drawn apart.
struct MarkListShape {
    int frames;
    int marks;  // spread evenly
};
const MarkListShape ntscTwoHours5000 = {215784, 5000};
const MarkListShape millionMarks = {1000000, 1000000};

void MarkListRefresh(benchmark::State& state, const MarkListShape* shape)
{
    FakeHost host;
    host.recordCalls = false;
    host.videoRate = 30000;
    host.videoScale = 1001;
    host.frames.assign(static_cast<size_t>(shape->frames), FRAME_STATUS{});
    for (int n = 0; n < shape->marks; ++n) {
        host.frames[static_cast<size_t>(int64_t{n} * shape->frames / shape->marks)].edit_flag =
            EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    }
    host.Choose(markListMenuId);
    for (auto _ : state) {
        RefreshMarkList(&host.filter, &host);
    }
    if (MarkListNow().frames.size() != static_cast<size_t>(shape->marks)) {
        state.SkipWithError("the list lost marks");
    }
    std::wstring text;
    auto start = std::chrono::steady_clock::now();
    for (size_t row = 0; row < 40; ++row) {
        for (int column = 0; column < static_cast<int>(MarkColumn::Count); ++column) {
            MarkCellText(MarkListNow(), row * static_cast<size_t>(shape->marks) / 40, static_cast<MarkColumn>(column),
                         &text);
        }
    }
    std::chrono::duration<double, std::micro> drawn = std::chrono::steady_clock::now() - start;
    state.counters["screen_us"] = drawn.count();
    state.SetItemsProcessed(state.iterations() * shape->frames);
}

// The AviUtl2 command on one video object as long as the recording, at the
// video's own rate: reading, placing, sorting and checking every entry against
// the marks. The editor's own work of setting a mark, and of telling a
// frame's memo, is left out, so that what is timed is the plug-in's.
int64_t aviutl2Marks = 0;

void SetMarkFrameCounted(int, const wchar_t*)
{
    ++aviutl2Marks;
}

// No frame had a mark before.
const wchar_t* NoMemo(int)
{
    return nullptr;
}

// The command's scene: the video over the list's object frames, as one
// object showing it whole from its first frame, or cut into pieces laid end
// to end, each showing its part.
void CommandScene(FakeScene& scene, const List& list, int pieces = 1)
{
    int length = list.objectFrames / pieces;
    for (int n = 0; n < pieces; ++n) {
        char position[64];
        std::snprintf(position, sizeof position, "%.3f,%.3f,再生範囲,0", n * length / 30.0, (n + 1) * length / 30.0);
        scene.objects.push_back({0, n * length, (n + 1) * length - 1, true, list.source, position});
    }
    scene.selected = {0};
    scene.section.set_mark_frame = SetMarkFrameCounted;
    scene.section.get_mark_frame_memo = NoMemo;
    scene.Enter();
}

bool RunCommand(FakeScene& scene, CommandScope scope = CommandScope::Selected)
{
    CommandReport report;
    RunMarkCommand(&scene.section, {&scene.cache, nullptr, &scene.logger}, scope, &report);
    scene.log.clear();
    return report.problems.empty() && report.marked > 0;
}

void Aviutl2Pass(benchmark::State& state, const List* list)
{
    FakeScene scene;
    CommandScene(scene, *list);
    for (auto _ : state) {
        if (!RunCommand(scene)) {
            state.SkipWithError("the command did not mark the list");
            return;
        }
    }
    benchmark::DoNotOptimize(aviutl2Marks);
    state.SetItemsProcessed(state.iterations() * list->entries);
}

// The .auf's 拡張編集 command on a recording's list, the recording on the
// timeline as one object, or cut into pieces laid end to end, each showing
// its part: the list is read once either way. As for AviUtl2, the editor's
// own work on a frame's status is left out: every frame reads unmarked, and
// a mark is only counted.
int64_t exeditMarks = 0;

BOOL GetFrameUnmarked(void*, int, FRAME_STATUS* fsp)
{
    *fsp = FRAME_STATUS{};
    return TRUE;
}

BOOL SetFrameCounted(void*, int, FRAME_STATUS*)
{
    ++exeditMarks;
    return TRUE;
}

void ExEditPass(benchmark::State& state, const List* list, int pieces)
{
    FakeHost host;
    host.recordCalls = false;
    host.frames.resize(recordingFrames);
    host.exfunc.get_frame_status = GetFrameUnmarked;
    host.exfunc.set_frame_status = SetFrameCounted;
    FakeExEdit exedit;
    FILTER other{};
    other.information = "another filter";
    host.filters = {&other, &exedit.filter};
    int length = recordingFrames / pieces;
    for (int n = 0; n < pieces; ++n) {
        FakeExEditVideo video;
        video.first = n * length;
        video.last = n * length + length - 1;
        video.position = n * length + 1;
        video.path = list->source;
        video.clipFrames = recordingFrames;
        exedit.Add(video);
    }
    for (auto _ : state) {
        host.boxes.clear();
        host.Choose(exeditMenuId);
        // Every run ends in one box: a warning where something went wrong.
        if (host.boxes.size() != 1 || host.boxes[0].type != (MB_OK | MB_ICONINFORMATION)) {
            state.SkipWithError("the command did not mark the list");
            return;
        }
    }
    benchmark::DoNotOptimize(exeditMarks);
    state.SetItemsProcessed(state.iterations() * list->entries);
}

// The process's own peak resident memory in KiB (VmHWM). Unlike a child's
// rusage, it leaves out what the process held before exec, when it was still a
// copy of the benchmark.
long OwnPeakRss()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
            break;
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kib;
}

// Peak RSS, in KiB, of a fresh process of this program that reads one list,
// or with objectFrames runs the AviUtl2 command on it: the median of five,
// as the same process varies by some pages run to run.
long PeakRssReading(const std::string& self, const std::string& source, int objectFrames = 0)
{
    std::string command = "'" + self + "' --read-list '" + source + "'";
    if (objectFrames > 0) {
        command = "'" + self + "' --command '" + source + "' " + std::to_string(objectFrames);
    }
    long runs[5];
    for (long& kib : runs) {
        std::FILE* child = ::popen(command.c_str(), "r");
        kib = -1;
        if (child == nullptr || std::fscanf(child, "%ld", &kib) != 1 || ::pclose(child) != 0 ||
            kib <= 0) {
            std::fprintf(stderr, "the reading process failed: %s\n", command.c_str());
            std::exit(1);
        }
    }
    std::sort(std::begin(runs), std::end(runs));
    return runs[2];
}

// One list shape for the cold runs: the videos, each with its list, laid one
// after another on the timeline, each object from its video's frame 0 or cut
// into pieces laid end to end, or the same frames played again and again;
// the objects handed to the AviUtl2 command (or held in ExEdit's table) in
// an order, on one layer, on two alternately, stepping over 100 layers, or
// each again on more layers over the same frames.
enum class Order { Forward, Reverse, Random };
enum class Layout { OneLayer, Alternating, Layers100, TwoLayers, TenLayers };

struct Shape {
    std::string label;
    std::vector<std::string> sources;
    int objectFrames;  // each video's, from its frame 0
    int pieces = 1;    // each video cut into
    Order order = Order::Forward;
    Layout layout = Layout::OneLayer;
    FrameRate rate{30, 1};  // the scene's, the edit's and every video's
    bool wholeScene = false;  // the AviUtl2 command over the scene, not the selected
    int plays = 1;            // where above 1, each video's frames played so many times over
};

// An object of a shape: the video, where it lies and which of its frames
// it starts on.
struct ShapeObject {
    const std::string* source;
    int layer;
    int first;
    int last;
    int videoFirst;
};

std::vector<ShapeObject> ShapeObjects(const Shape& shape)
{
    std::vector<ShapeObject> objects;
    int at = 0;
    for (const std::string& source : shape.sources) {
        for (int play = 0; play < shape.plays; ++play) {
            int length = shape.objectFrames / shape.pieces;
            for (int n = 0; n < shape.pieces; ++n) {
                int layer = shape.layout == Layout::Alternating ? n % 2 : shape.layout == Layout::Layers100 ? n % 100 : 0;
                int copies = shape.layout == Layout::TwoLayers ? 2 : shape.layout == Layout::TenLayers ? 10 : 1;
                for (int copy = 0; copy < copies; ++copy) {
                    objects.push_back({&source, layer + copy, at + n * length, at + (n + 1) * length - 1, n * length});
                }
            }
            at += shape.objectFrames;
        }
    }
    if (shape.order == Order::Reverse) {
        std::reverse(objects.begin(), objects.end());
    } else if (shape.order == Order::Random) {
        std::shuffle(objects.begin(), objects.end(), std::mt19937(20270102));
    }
    return objects;
}

// The AviUtl2 command's scene for a shape: every object selected, in the
// shape's order, or the whole scene.
CommandScope ShapeScene(FakeScene& scene, const Shape& shape)
{
    scene.info.rate = shape.rate.rate;
    scene.info.scale = shape.rate.scale;
    double fps = static_cast<double>(shape.rate.rate) / shape.rate.scale;
    std::vector<ShapeObject> objects = ShapeObjects(shape);
    for (size_t n = 0; n < objects.size(); ++n) {
        const ShapeObject& object = objects[n];
        char position[64];
        std::snprintf(position, sizeof position, "%.3f,%.3f,再生範囲,0", object.videoFirst / fps,
                      (object.videoFirst + object.last - object.first + 1) / fps);
        scene.objects.push_back({object.layer, object.first, object.last, true, *object.source, position});
        if (!shape.wholeScene) {
            scene.selected.push_back(static_cast<int>(n));
        }
    }
    scene.info.layer_max = 0;
    for (const ShapeObject& object : objects) {
        scene.info.layer_max = std::max(scene.info.layer_max, object.layer);
    }
    for (const std::string& source : shape.sources) {
        std::wstring name(source.begin(), source.end());
        scene.videos[name] = FakeVideo(shape.rate.rate, shape.rate.scale, std::max(shape.objectFrames, 1000000));
    }
    scene.section.set_mark_frame = SetMarkFrameCounted;
    scene.section.get_mark_frame_memo = NoMemo;
    scene.keepLog = false;
    scene.Enter();
    return shape.wholeScene ? CommandScope::Scene : CommandScope::Selected;
}

int exeditFrames = 0;

int GetFrameNOfShape(void*)
{
    return exeditFrames;
}

// The .auf's 拡張編集 command on a shape: the editor and ExEdit laid out
// first, then Run, once; true where it marked and nothing was skipped or
// unreadable.
struct ExEditShape {
    explicit ExEditShape(const Shape& shape)
        : objects(ShapeObjects(shape)), exedit(static_cast<int>(objects.size()) + 16)
    {
        host.recordCalls = false;
        host.exfunc.get_frame_status = GetFrameUnmarked;
        host.exfunc.set_frame_status = SetFrameCounted;
        host.exfunc.get_frame_n = GetFrameNOfShape;
        host.videoRate = shape.rate.rate;
        host.videoScale = shape.rate.scale;
        exeditFrames = shape.objectFrames * shape.plays * static_cast<int>(shape.sources.size());
        other.information = "another filter";
        host.filters = {&other, &exedit.filter};
        host.Send(WM_FILTER_INIT);
        for (const ShapeObject& object : objects) {
            FakeExEditVideo video = ExEditVideo(object.layer, object.first, object.last, *object.source);
            video.position = object.videoFirst + 1;
            video.clipFrames = std::max(shape.objectFrames, 1000000);
            video.clipRate = shape.rate.rate;
            video.clipScale = shape.rate.scale;
            exedit.Add(video);
        }
    }

    bool Run()
    {
        host.Choose(exeditMenuId);
        return host.boxes.size() == 1 && host.boxes[0].type == (MB_OK | MB_ICONINFORMATION) && exeditMarks > 0;
    }

    FakeHost host;
    std::vector<ShapeObject> objects;
    FakeExEdit exedit;
    FILTER other{};
};

// The reader over every list of a shape.
void ReadShape(const Shape& shape)
{
    for (const std::string& source : shape.sources) {
        benchmark::DoNotOptimize(ReadWithReader(source));
    }
}

// Modes of a cold run.
enum class Cold { Reader, Aviutl2, ExEdit };

std::vector<Shape> ColdShapes(const TempDir& dir);
void WriteColdLists(const TempDir& dir);

// A fresh process of this program that runs one mode on one shape once: its
// time in ms and its peak RSS in KiB.
void ColdRun(const std::string& self, const std::string& folder, size_t shape, Cold mode, double* ms, long* kib)
{
    std::string run = "'" + self + "' --cold '" + folder + "' " + std::to_string(shape) + " " +
                      std::to_string(static_cast<int>(mode));
    std::FILE* child = ::popen(run.c_str(), "r");
    if (child == nullptr || std::fscanf(child, "%lf %ld", ms, kib) != 2 || ::pclose(child) != 0) {
        std::fprintf(stderr, "the cold run failed: %s\n", run.c_str());
        std::exit(1);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keeps the median of every benchmark, by name, besides printing as usual.
struct MedianKeeper : benchmark::ConsoleReporter {
    MedianKeeper() : ConsoleReporter(OO_Tabular) {}  // no colour codes in saved output
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".ts";
}

// Lists only the cold runs read; the others are written before the
// benchmarks.
void WriteColdLists(const std::string& folder)
{
    auto write = [&](const char* name, int entries, auto line) {
        WriteLines(InFolder(folder, name) + ".txt", entries, "\n", line);
    };
    write("1M_distinct", 1000000, [](int i, std::string& line) { line.append(std::to_string(i)); });
    write("10M_descending", 10000000, [](int i, std::string& line) { line.append(std::to_string(10000000 - 1 - i)); });
    write("10M_cycle_32767", 10000000, [](int i, std::string& line) { line.append(std::to_string(i % 32767)); });
    write("1M_late_sjis", 1000000, [](int i, std::string& line) {
        line.append(std::to_string(i)).append(" ").append(i == 1000000 - 1 ? "\x83\x65" : memo20);
    });
    write("1M_plain_late_sjis", 1000000, [](int i, std::string& line) {
        line.append(std::to_string(i % recordingFrames)).append(i == 1000000 - 1 ? " \x83\x65" : "");
    });
    write("1M_every_frame_outside", 1000000,
          [](int i, std::string& line) { line.append(std::to_string(recordingFrames + i)); });
    // A million distinct frames in shuffled order, as a tool that writes as
    // it finds them in parallel would.
    std::vector<int> shuffled(1000000);
    for (int i = 0; i < 1000000; ++i) {
        shuffled[static_cast<size_t>(i)] = i;
    }
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20270104));
    write("1M_shuffled", 1000000,
          [&](int i, std::string& line) { line.append(std::to_string(shuffled[static_cast<size_t>(i)])); });
    // The bench list in UTF-16LE with a mark, a memo on every line.
    WriteUtf16List(InFolder(folder, "1M_utf16le_memo") + ".txt", 1000000, memo20);
    // A clip of 10,000 frames, each listed once.
    write("clip_10k", 10000, [](int i, std::string& line) { line.append(std::to_string(i)); });
    for (int video = 0; video < 100; ++video) {
        std::string name = "video_" + std::to_string(video);
        WriteList(InFolder(folder, name) + ".txt", 10000, "\n");
    }
    // Scene changes of a 2-hour recording at 29.97 fps, with Shift_JIS memos:
    // "場面転換" and its number.
    write("ntsc_2h_sjis", 5000, [](int i, std::string& line) {
        line.append(std::to_string(i * 43)).append(" \x8f\xea\x96\xca\x93\x5d\x8a\xb7 ").append(std::to_string(i));
    });
}

std::vector<Shape> ColdShapes(const std::string& folder)
{
    auto one = [&](const char* name) { return std::vector<std::string>{InFolder(folder, name)}; };
    std::vector<std::string> videos;
    for (int video = 0; video < 100; ++video) {
        videos.push_back(InFolder(folder, "video_" + std::to_string(video)));
    }
    return {
        {"1M_lf", one("1M_lf"), recordingFrames},
        {"1M_crlf", one("1M_crlf"), recordingFrames},
        {"10M_lf", one("10M_lf"), recordingFrames},
        {"1M_utf16le", one("1M_utf16le"), recordingFrames},
        {"1M_memo_utf8", one("1M_memo_utf8"), recordingFrames},
        {"1M_one_frame_memo", one("1M_one_frame_memo"), 1000000},
        {"1M_distinct_memo", one("1M_distinct_memo"), 1000000},
        {"10M_one_frame", one("10M_one_frame"), 1000000},
        {"1M_distinct", one("1M_distinct"), 1000000},
        {"10M_descending", one("10M_descending"), 10000000},
        {"10M_cycle_32767", one("10M_cycle_32767"), 3000000},
        {"1M_late_sjis", one("1M_late_sjis"), 1000000},
        {"1M_plain_late_sjis", one("1M_plain_late_sjis"), recordingFrames},
        {"1M_every_frame_outside", one("1M_every_frame_outside"), recordingFrames},
        {"1M_lf_100_pieces", one("1M_lf"), recordingFrames, 100},
        {"1M_lf_400_pieces", one("1M_lf"), recordingFrames, 400},
        {"1M_lf_1000_pieces", one("1M_lf"), recordingFrames, 1000},
        {"1M_lf_100_last_first", one("1M_lf"), recordingFrames, 100, Order::Reverse},
        {"1M_lf_1000_last_first", one("1M_lf"), recordingFrames, 1000, Order::Reverse},
        {"1M_lf_1000_random", one("1M_lf"), recordingFrames, 1000, Order::Random},
        {"1M_lf_1000_alternating", one("1M_lf"), recordingFrames, 1000, Order::Forward, Layout::Alternating},
        {"1M_lf_two_layers", one("1M_lf"), recordingFrames, 1, Order::Forward, Layout::TwoLayers},
        {"100_videos_10k", videos, 30000},
        {"1M_shuffled_10_pieces", one("1M_shuffled"), 1000000, 10},
        {"1M_shuffled_100_pieces", one("1M_shuffled"), 1000000, 100},
        {"1M_shuffled_1000_pieces", one("1M_shuffled"), 1000000, 1000},
        {"1M_shuffled_10000_pieces", one("1M_shuffled"), 1000000, 10000},
        {"1M_lf_10000_pieces", one("1M_lf"), recordingFrames, 10000},
        {"1M_lf_10000_pieces_scene", one("1M_lf"), recordingFrames, 10000, Order::Forward, Layout::OneLayer,
         {30, 1}, true},
        {"1M_lf_10000_on_100_layers", one("1M_lf"), recordingFrames, 10000, Order::Forward, Layout::Layers100},
        {"1M_lf_1000_on_100_layers", one("1M_lf"), recordingFrames, 1000, Order::Forward, Layout::Layers100},
        {"1M_lf_1000_on_100_layers_scene", one("1M_lf"), recordingFrames, 1000, Order::Forward, Layout::Layers100,
         {30, 1}, true},
        {"1M_lf_ten_layers", one("1M_lf"), recordingFrames, 1, Order::Forward, Layout::TenLayers},
        {"1M_utf16le_memo", one("1M_utf16le_memo"), recordingFrames},
        // Apart, before the real case: the cost of each mark beyond the reader.
        {"clip_10k_played_100_times", one("clip_10k"), 10000, 1, Order::Forward, Layout::OneLayer, {30, 1}, false,
         100},
        // Last, and apart: a real case, in milliseconds.
        {"ntsc_2h_20_pieces", one("ntsc_2h_sjis"), 215780, 20, Order::Forward, Layout::OneLayer, {30000, 1001}},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--read-list") == 0) {
        benchmark::DoNotOptimize(ReadWithReader(argv[2]));
        std::printf("%ld\n", OwnPeakRss());
        return 0;
    }
    // The cold runs' lists into a folder, to profile a run by hand.
    if (argc == 3 && std::strcmp(argv[1], "--cold-lists") == 0) {
        WriteColdLists(argv[2]);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--cold") == 0) {
        std::vector<Shape> shapes = ColdShapes(argv[2]);
        const Shape& shape = shapes.at(static_cast<size_t>(std::atoi(argv[3])));
        auto mode = static_cast<Cold>(std::atoi(argv[4]));
        // Everything but the run itself is made first.
        FakeScene scene;
        CommandScope scope = mode == Cold::Aviutl2 ? ShapeScene(scene, shape) : CommandScope::Selected;
        std::optional<ExEditShape> exedit;
        if (mode == Cold::ExEdit) {
            exedit.emplace(shape);
        }
        bool marks = shape.label != "1M_every_frame_outside";
        auto start = std::chrono::steady_clock::now();
        bool ran = true;
        if (mode == Cold::Reader) {
            ReadShape(shape);
        } else if (mode == Cold::Aviutl2) {
            CommandReport report;
            RunMarkCommand(&scene.section, {&scene.cache, nullptr, &scene.logger}, scope, &report);
            ran = report.problems.empty() && (report.marked > 0) == marks;
        } else {
            ran = exedit->Run() == marks;
        }
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (!ran) {
            return 1;
        }
        std::printf("%.3f %ld\n", took.count(), OwnPeakRss());
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--command") == 0) {
        FakeScene scene;
        CommandScene(scene, {"", argv[2], 0, std::atoi(argv[3])});
        if (!RunCommand(scene)) {
            return 1;
        }
        std::printf("%ld\n", OwnPeakRss());
        return 0;
    }
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::perror("/proc/self/exe");
        return 1;
    }

    TempDir dir;
    std::vector<List> lists = {
        {"1M_lf", dir.File("1M_lf.ts"), 1000000},
        {"1M_crlf", dir.File("1M_crlf.ts"), 1000000},
        {"10M_lf", dir.File("10M_lf.ts"), 10000000},
        {"10M_crlf", dir.File("10M_crlf.ts"), 10000000},
    };
    for (const List& list : lists) {
        WriteList(list.source + ".txt", list.entries,
                  list.label.ends_with("crlf") ? "\r\n" : "\n");
    }

    // UTF-16 takes the byte-at-a-time path; it is measured, with no target.
    const List utf16 = {"1M_utf16le", dir.File("1M_utf16le.ts"), 1000000};
    WriteUtf16List(utf16.source + ".txt", utf16.entries);
    benchmark::RegisterBenchmark(("reader/" + utf16.label).c_str(), Reader, &utf16);
    // A memo on every line: the AviUtl2 command against the reader.
    const List memos = {"1M_memo_utf8", dir.File("1M_memo_utf8.ts"), 1000000};
    // The same list with a memo on every line, in UTF-8 without a mark, LF.
    WriteList(memos.source + ".txt", memos.entries, "\n", memo20);
    benchmark::RegisterBenchmark(("reader/" + memos.label).c_str(), Reader, &memos);
    benchmark::RegisterBenchmark(("aviutl2/" + memos.label).c_str(), Aviutl2Pass, &memos);
    // What the command keeps as a list grows: memory and time on lists that
    // repeat one frame, and on a million distinct frames with memos, on an
    // object of a million frames; beside them a list of one line.
    constexpr int millionFrames = 1000000;
    const List kept[] = {
        {"one_line", dir.File("one_line.ts"), 1, millionFrames},
        {"1M_one_frame_memo", dir.File("1M_one_frame_memo.ts"), 1000000, millionFrames},
        {"1M_distinct_memo", dir.File("1M_distinct_memo.ts"), 1000000, millionFrames},
        {"10M_one_frame", dir.File("10M_one_frame.ts"), 10000000, millionFrames},
    };
    WriteLines(kept[0].source + ".txt", kept[0].entries, "\n", [](int, std::string& line) { line.append("5 ").append(memo20); });
    WriteLines(kept[1].source + ".txt", kept[1].entries, "\n", [](int, std::string& line) { line.append("5 ").append(memo20); });
    WriteLines(kept[2].source + ".txt", kept[2].entries, "\n",
               [](int i, std::string& line) { line.append(std::to_string(i)).append(" ").append(memo20); });
    WriteLines(kept[3].source + ".txt", kept[3].entries, "\n", [](int, std::string& line) { line.append("5"); });
    for (const List& list : kept) {
        benchmark::RegisterBenchmark(("reader/" + list.label).c_str(), Reader, &list);
        benchmark::RegisterBenchmark(("aviutl2/" + list.label).c_str(), Aviutl2Pass, &list);
    }

    for (const List& list : lists) {
        benchmark::RegisterBenchmark(("reader/" + list.label).c_str(), Reader, &list);
        benchmark::RegisterBenchmark(("linecount/" + list.label).c_str(), LineCount, &list);
        benchmark::RegisterBenchmark(("naive/" + list.label).c_str(), Naive, &list);
        benchmark::RegisterBenchmark(("marking/" + list.label).c_str(), MarkingPass, &list);
        if (list.entries == 1000000) {
            benchmark::RegisterBenchmark(("aviutl2/" + list.label).c_str(), Aviutl2Pass, &list);
            benchmark::RegisterBenchmark(("exedit/" + list.label).c_str(), ExEditPass, &list, 1);
            benchmark::RegisterBenchmark(("exedit_100_pieces/" + list.label).c_str(), ExEditPass, &list, 100);
        }
    }
    benchmark::RegisterBenchmark("mark_list/ntsc_2h_5000_marks", MarkListRefresh, &ntscTwoHours5000);
    benchmark::RegisterBenchmark("mark_list/1M_marks", MarkListRefresh, &millionMarks);

    // Medians of interleaved repetitions, so that a noisy spell on a shared
    // machine does not fall on one benchmark alone. Flags given on the command
    // line come after these and win.
    const char* defaults[] = {
        "--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
        "--benchmark_report_aggregates_only=true", "--benchmark_time_unit=ms"};
    std::vector<char*> args = {argv[0]};
    for (const char* flag : defaults) {
        args.push_back(const_cast<char*>(flag));
    }
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    double readerVsLineCount = 0;
    double naiveVsReader = 1e300;
    bool complete = true;  // a --benchmark_filter may leave lists out
    std::printf("\n%-10s %10s %10s %10s %10s %8s %8s\n", "list", "reader_ms", "lines_ms",
                "naive_ms", "marking_ms", "r/lines", "naive/r");
    for (const List& list : lists) {
        double reader = reporter.medians["reader/" + list.label];
        double lines = reporter.medians["linecount/" + list.label];
        double naive = reporter.medians["naive/" + list.label];
        double marking = reporter.medians["marking/" + list.label];
        if (reader <= 0 || lines <= 0 || naive <= 0) {
            std::printf("%-10s not measured\n", list.label.c_str());
            complete = false;
            continue;
        }
        std::printf("%-10s %10.2f %10.2f %10.2f %10.2f %8.2f %8.2f\n", list.label.c_str(), reader,
                    lines, naive, marking, reader / lines, naive / reader);
        readerVsLineCount = std::max(readerVsLineCount, reader / lines);
        naiveVsReader = std::min(naiveVsReader, naive / reader);
    }

    double aviutl2VsReader = 0;
    for (const List& list : lists) {
        double reader = reporter.medians["reader/" + list.label];
        double aviutl2 = reporter.medians["aviutl2/" + list.label];
        if (reader > 0 && aviutl2 > 0) {
            std::printf("%-10s %10.2f (AviUtl2 command) %8.2f x the reader\n", list.label.c_str(), aviutl2,
                        aviutl2 / reader);
            aviutl2VsReader = std::max(aviutl2VsReader, aviutl2 / reader);
        }
    }

    double exeditVsReader = 0;
    for (const List& list : lists) {
        double reader = reporter.medians["reader/" + list.label];
        double exedit = reporter.medians["exedit/" + list.label];
        double pieces = reporter.medians["exedit_100_pieces/" + list.label];
        if (reader > 0 && exedit > 0) {
            std::printf("%-10s %10.2f (ExEdit command, one object) %8.2f x the reader; %.2f ms in 100 pieces\n",
                        list.label.c_str(), exedit, exedit / reader, pieces);
            exeditVsReader = std::max(exeditVsReader, exedit / reader);
        }
    }

    if (double reader = reporter.medians["reader/" + memos.label], aviutl2 = reporter.medians["aviutl2/" + memos.label];
        reader > 0 && aviutl2 > 0) {
        std::printf("%-10s %10.2f (AviUtl2 command, a memo on every line) %8.2f x the reader (%.2f ms)\n",
                    memos.label.c_str(), aviutl2, aviutl2 / reader, reader);
    }
    // The command's peak memory, a fresh process each, against a one-line list.
    for (const List* each : {&memos, &kept[0], &kept[1], &kept[2], &kept[3]}) {
        const List& list = *each;
        double reader = reporter.medians["reader/" + list.label];
        double aviutl2 = reporter.medians["aviutl2/" + list.label];
        long kib = PeakRssReading(self, list.source, list.objectFrames);
        std::printf("%-18s %10.2f ms (AviUtl2 command) %8.2f x the reader (%.2f ms), peak_rss_kib %ld\n",
                    list.label.c_str(), aviutl2, reader > 0 ? aviutl2 / reader : 0.0, reader, kib);
    }
    for (const char* shape : {"ntsc_2h_5000_marks", "1M_marks"}) {
        if (double ms = reporter.medians[std::string("mark_list/") + shape]; ms > 0) {
            std::printf("mark list refresh, %s: %.2f ms\n", shape, ms);
        }
    }
    if (double reader = reporter.medians["reader/" + utf16.label]; reader > 0) {
        std::printf("%-10s %10.2f (UTF-16LE, CR LF: the reader alone)\n", utf16.label.c_str(), reader);
    }

    // Each list shape in fresh processes, the reader and both commands taking
    // turns; the worst ratio of each command is among the last lines printed.
    const std::string folder = dir.path.string();
    WriteColdLists(folder);
    std::vector<Shape> shapes = ColdShapes(folder);
    double aviutl2Worst = 0;
    double exeditWorst = 0;
    std::string aviutl2WorstShape;
    std::string exeditWorstShape;
    std::printf("\n%-32s %10s %11s %8s %11s %8s %12s\n", "cold, fresh process", "reader_ms", "aviutl2_ms", "ratio",
                "exedit_ms", "ratio", "aviutl2_kib");
    std::string realCase;
    char manyMarks[256] = "";
    for (size_t n = 0; n < shapes.size(); ++n) {
        const Shape& shape = shapes[n];
        std::vector<double> reader, aviutl2, exedit, kib;
        for (int run = 0; run < 21; ++run) {
            double ms;
            long peak;
            ColdRun(self, folder, n, Cold::Reader, &ms, &peak);
            reader.push_back(ms);
            ColdRun(self, folder, n, Cold::Aviutl2, &ms, &peak);
            aviutl2.push_back(ms);
            kib.push_back(static_cast<double>(peak));
            ColdRun(self, folder, n, Cold::ExEdit, &ms, &peak);
            exedit.push_back(ms);
        }
        if (n + 1 == shapes.size()) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "real case, %s (29.97 fps, 2 h in 20 pieces, 5,000 lines with Shift_JIS memos): "
                          "AviUtl2 command %.2f ms, ExEdit command %.2f ms",
                          shape.label.c_str(), Median(aviutl2), Median(exedit));
            realCase = line;
            continue;
        }
        if (shape.plays > 1) {
            // Every frame of the clip listed, each play marking them all.
            double marks = static_cast<double>(shape.objectFrames) * shape.plays;
            std::snprintf(manyMarks, sizeof manyMarks,
                          "%s (%.0f marks): beyond the reader's %.2f ms, AviUtl2 command %.1f ns a mark, ExEdit "
                          "command %.1f ns a mark",
                          shape.label.c_str(), marks, Median(reader), (Median(aviutl2) - Median(reader)) * 1e6 / marks,
                          (Median(exedit) - Median(reader)) * 1e6 / marks);
            continue;
        }
        double aviutl2Ratio = Median(aviutl2) / Median(reader);
        double exeditRatio = Median(exedit) / Median(reader);
        std::printf("%-32s %10.2f %11.2f %8.2f %11.2f %8.2f %12.0f\n", shape.label.c_str(), Median(reader),
                    Median(aviutl2), aviutl2Ratio, Median(exedit), exeditRatio, Median(kib));
        if (aviutl2Ratio > aviutl2Worst) {
            aviutl2Worst = aviutl2Ratio;
            aviutl2WorstShape = shape.label;
        }
        if (exeditRatio > exeditWorst) {
            exeditWorst = exeditRatio;
            exeditWorstShape = shape.label;
        }
    }
    std::printf("%s\n%s\n", manyMarks, realCase.c_str());

    if (!complete) {
        std::printf("exedit_worst_vs_reader=%.2f (%s)\n", exeditWorst, exeditWorstShape.c_str());
        std::printf("aviutl2_worst_vs_reader=%.2f (%s)\n", aviutl2Worst, aviutl2WorstShape.c_str());
        return 0;
    }
    long rssGrowth = 0;
    for (const char* ending : {"lf", "crlf"}) {
        long small = PeakRssReading(self, dir.File(std::string("1M_") + ending + ".ts"));
        long large = PeakRssReading(self, dir.File(std::string("10M_") + ending + ".ts"));
        std::printf("peak_rss_kib %s: 1M=%ld 10M=%ld\n", ending, small, large);
        rssGrowth = std::max(rssGrowth, large - small);
    }

    std::printf("reader_vs_linecount=%.2f\n", readerVsLineCount);
    std::printf("naive_vs_reader=%.2f\n", naiveVsReader);
    std::printf("rss_growth_kib=%ld\n", rssGrowth);
    std::printf("exedit_vs_reader=%.2f\n", exeditVsReader);
    std::printf("aviutl2_vs_reader=%.2f\n", aviutl2VsReader);
    std::printf("exedit_worst_vs_reader=%.2f (%s)\n", exeditWorst, exeditWorstShape.c_str());
    std::printf("aviutl2_worst_vs_reader=%.2f (%s)\n", aviutl2Worst, aviutl2WorstShape.c_str());
    return 0;
}

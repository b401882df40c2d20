// Throughput of reading frame lists; run by hand, not part of the test suite:
//   cmake --build --preset native --target frame_list_bench
//   build/native/tests/frame_list_bench
#include <benchmark/benchmark.h>

#include <string>

#include "frame_list_reader.h"
#include "temp_dir.h"

namespace {

// A typical list: one frame number per CR LF line, ascending.
std::string TypicalList(int entries)
{
    std::string bytes;
    for (int i = 0; i < entries; ++i) {
        bytes += std::to_string(i * 3) + "\r\n";
    }
    return bytes;
}

void ScanBytes(benchmark::State& state)
{
    std::string bytes = TypicalList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FrameListScanner scanner;
        ScanStart(scanner);
        int32_t frame = 0;
        int64_t sum = 0;
        for (unsigned char byte : bytes) {
            if (ScanByte(scanner, byte, &frame)) {
                sum += frame;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ScanBytes)->Arg(100000);

void ReadFile(benchmark::State& state)
{
    TempDir dir;
    std::string bytes = TypicalList(static_cast<int>(state.range(0)));
    dir.Write("a.ts.txt", bytes);
    std::string source = dir.File("a.ts");
    for (auto _ : state) {
        FrameListReader reader;
        if (!reader.Open(source.c_str())) {
            state.SkipWithError("list did not open");
            break;
        }
        int32_t frame = 0;
        int64_t sum = 0;
        while (reader.Next(&frame)) {
            sum += frame;
        }
        reader.Close();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ReadFile)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();

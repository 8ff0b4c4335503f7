// Loading and saving a 300-key settings tree through each store, and the
// compression of a 64 KB settings text. Targets: 5 ms per load or save of the
// tree, 20 ms per compression or decompression of 64 KB.
#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/implcfg.h"
#include "settings/pipeline_settings.h"
#include "settings/settings_image.h"
#include "settings/settings_memory.h"

namespace vandrel {
namespace {

class VectorMemory : public SettingsMemory {
  public:
    // Returns how many bytes were copied, so a read past the end comes up short instead of
    // failing, and an empty vector gives 0.
    int32_t ReadMemory(uint32_t address, void* buffer, uint32_t length) override {
        if (address >= bytes.size()) return 0;
        // Cuts the length at the end of the data: with 100 bytes held, a read of 64 at address 80
        // copies 20. The check above keeps this subtraction from wrapping.
        const uint32_t n =
            std::min<uint32_t>(length, static_cast<uint32_t>(bytes.size()) - address);
        std::memcpy(buffer, bytes.data() + address, n);
        return static_cast<int32_t>(n);
    }
    int32_t WriteMemory(uint32_t address, const void* data, uint32_t length) override {
        // Grows only when the write ends beyond the present size; resize fills a gap before the
        // address with zeros.
        if (bytes.size() < address + length) bytes.resize(address + length);
        std::memcpy(bytes.data() + address, data, length);
        return static_cast<int32_t>(length);
    }
    std::vector<uint8_t> bytes;
};

// Another salt changes the value of every key, so a refill leaves none as it was. With salt 1,
// SettingsKey299 gets 299 * 7919 + 1 = 2367782.
void Fill300(Implcfg& cfg, int salt) {
    for (int i = 0; i < 300; ++i) {
        cfg.putInt<int32_t>(("SettingsKey" + std::to_string(i)).c_str(), i * 7919 + salt);
    }
}

class ScratchDir {
  public:
    ScratchDir() {
        // mkdtemp writes the final name over the six X in place, so the pattern has to be a
        // writable string of our own.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vandrel-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string(".");
    }
    ~ScratchDir() {
        // Takes the error of a failed removal, which would otherwise be thrown out of the
        // destructor and end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

void BM_SaveFile(benchmark::State& state, const char* kind, const char* name) {
    // Declared before cfg, so the directory is removed only after cfg is gone.
    ScratchDir dir;
    const std::string params = std::string(kind) + "=" + dir.path + "/" + name;
    Implcfg cfg("Bench", params.c_str());
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled off the clock with a new salt, so each timed dump has 300 changed values to
        // write.
        Fill300(cfg, ++salt);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cfg.dump(nullptr));
    }
}

void BM_LoadFile(benchmark::State& state, const char* kind, const char* name) {
    ScratchDir dir;
    const std::string params = std::string(kind) + "=" + dir.path + "/" + name;
    {
        // Writes the file once and is destroyed before the first timed load.
        Implcfg cfg("Bench", params.c_str());
        Fill300(cfg, 1);
        cfg.dump(nullptr);
    }
    for (auto _ : state) {
        // A new object each pass, so nothing read earlier can serve the lookup; its construction
        // and destruction are timed too.
        Implcfg cfg("Bench", params.c_str());
        benchmark::DoNotOptimize(cfg.getIntOr("SettingsKey299", 0));
    }
}

void BM_SaveImage(benchmark::State& state) {
    VectorMemory memory;
    Implcfg cfg("Bench", "eeprom");
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Fill300(cfg, ++salt);
        state.ResumeTiming();
        // Only the step into memory is timed; the vector stays allocated between passes.
        benchmark::DoNotOptimize(cfg.dumpAtStop(&memory));
    }
}

void BM_LoadImage(benchmark::State& state) {
    VectorMemory memory;
    {
        Implcfg cfg("Bench", "eeprom");
        Fill300(cfg, 1);
        cfg.dump(&memory);
    }
    for (auto _ : state) {
        Implcfg cfg("Bench", "eeprom");
        // The new object is handed the memory here, so the timing covers construction, the load
        // from the image and one lookup.
        cfg.loadImage(&memory);
        benchmark::DoNotOptimize(cfg.getIntOr("SettingsKey299", 0));
    }
}

void BM_UnchangedImageAtStop(benchmark::State& state) {
    VectorMemory memory;
    Implcfg cfg("Bench", "eeprom");
    Fill300(cfg, 1);
    cfg.dump(&memory);
    // No key changes after the dump above, so each pass meets an image that already holds these
    // values.
    for (auto _ : state) benchmark::DoNotOptimize(cfg.dumpAtStop(&memory));
}

void BM_PipelineKeysRoundTrip(benchmark::State& state) {
    Implcfg cfg("Bench", "eeprom");
    // The 300 unrelated keys make the pipeline's keys share a filled tree.
    Fill300(cfg, 1);
    PipelineModel model;
    model.gainMin = 100;
    model.gainMax = 5000;
    PipelineFrame frame;
    frame.width = 4096;
    frame.height = 3072;
    frame.exposureMax = 1000000;
    PipelineSettings settings;
    for (auto _ : state) {
        // Both directions work on cfg alone; no dump is called, so no store is part of the time.
        SavePipelineSettings(cfg, model, frame, settings);
        LoadPipelineSettings(cfg, model, frame, settings);
        benchmark::DoNotOptimize(settings);
    }
}

std::string SettingsText64K() {
    std::string text;
    // Stops at the first size of 65495 or more. A line such as Io1x9=942561 stays under 40 bytes,
    // so the text ends below 65535.
    for (int i = 0; text.size() < 65535 - 40; ++i) {
        text += "Io" + std::to_string(i % 8) + "x" + std::to_string(i) + "=" +
                std::to_string(i * 104729 % 5000000) + "\n";
    }
    return text;
}

void BM_Compress64K(benchmark::State& state) {
    const std::string text = SettingsText64K();
    std::vector<uint8_t> image;
    for (auto _ : state) benchmark::DoNotOptimize(EncodeSettingsImage(text, image));
    // Counts the plain text, not the smaller image, so the rate compares directly with the one for
    // decompression.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Decompress64K(benchmark::State& state) {
    const std::string text = SettingsText64K();
    std::vector<uint8_t> image;
    EncodeSettingsImage(text, image);
    std::string out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            DecodeSettingsText(image.data() + kSettingsImageHeaderSize,
                               static_cast<uint32_t>(image.size() - kSettingsImageHeaderSize),
                               static_cast<uint32_t>(text.size()), out));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The second argument only names the variant; the last two become kind and name, giving
// ini=<directory>/s.ini as the store.
BENCHMARK_CAPTURE(BM_SaveFile, Ini, "ini", "s.ini")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveFile, Json, "json", "s.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadFile, Ini, "ini", "s.ini")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadFile, Json, "json", "s.json")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedImageAtStop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineKeysRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress64K)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel

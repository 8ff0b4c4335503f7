// bench_net: enters a private network namespace (before main, as the net
// tests do), runs the benchmarks, then prints the table of ours beside each
// reference. With --callgrind-... it runs only one counted loop (the program
// starts itself under callgrind for those).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/net/callgrind_loops.h"
#include "bench/net/result_rows.h"
#include "tests/net/private_network.h"

namespace {

class Recorder : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            vandrel::bench::RecordReportedTimeNs(r.benchmark_name(), r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && vandrel::bench::IsCallgrindLoop(argv[1]))
        return vandrel::bench::RunCallgrindLoop(argv[1], std::atoi(argv[2]));
    if (!nettest::InPrivateNetwork()) {
        std::fprintf(stderr, "bench_net needs a private network namespace: %s\n",
                     nettest::PrivateNetworkProblem().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    vandrel::bench::MakeRows();
    vandrel::bench::PrintResultRows();
    benchmark::Shutdown();
    return 0;
}

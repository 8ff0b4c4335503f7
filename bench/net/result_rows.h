#pragma once
// The table bench_net prints after Google Benchmark's own lines: one row per
// measure with ours, the reference, their ratio, and ours against the target
// (the floor ratio; "-" where there is no target).
#include <functional>
#include <string>

namespace vandrel::bench {

struct ResultRow {
    std::string measure;
    double ours = 0;
    double reference = 0;  // 0: none
    std::string unit;
    double target = 0;  // 0: none; the floor ratio is ours / target
};

void AddResultRow(const ResultRow& row);
void PrintResultRows();

// Run after all benchmarks, in the order registered (at static
// initialisation): each turns what its benchmarks measured into rows.
void AddRowMaker(std::function<void()> make);
void MakeRows();

// The time per iteration (ns) Google Benchmark reported for the first
// benchmark whose name begins with `prefix`; 0 when it did not run.
double ReportedTimeNs(const std::string& prefix);
void RecordReportedTimeNs(const std::string& name, double ns);

}  // namespace vandrel::bench

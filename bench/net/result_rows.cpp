/*
 * Collects benchmark times and result rows in process-wide containers and prints the rows as a
 * table. Times have to be recorded before MakeRows runs the registered makers, which look them up
 * with ReportedTimeNs and add rows; PrintResultRows then shows what has been added.
 */
#include "bench/net/result_rows.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace vandrel::bench {
namespace {

std::mutex g_mutex;
std::vector<ResultRow>& Rows() {
    static std::vector<ResultRow> rows;
    return rows;
}

// Built on first use, since other source files register makers during static initialisation, whose
// order across files is not fixed.
std::vector<std::function<void()>>& Makers() {
    static std::vector<std::function<void()>> makers;
    return makers;
}

std::map<std::string, double>& Times() {
    static std::map<std::string, double> times;
    return times;
}

// From 100 up no decimals, below that three significant digits: 1234.6 with "us" gives "1235us",
// 12.345 gives "12.3us".
std::string Number(double value, const std::string& unit) {
    char text[48];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f%s" : "%.3g%s", value, unit.c_str());
    return text;
}

}  // namespace

void AddResultRow(const ResultRow& row) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Rows().push_back(row);
}

void PrintResultRows() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::printf("\n%-52s %14s %14s %8s %12s\n", "measure", "ours", "reference", "ratio",
                "floor ratio");
    for (const ResultRow& r : Rows()) {
        const std::string reference = r.reference > 0 ? Number(r.reference, r.unit) : "-";
        char ratio[16] = "-", floor[16] = "-";
        if (r.reference > 0) std::snprintf(ratio, sizeof ratio, "%.3f", r.ours / r.reference);
        // Above 1 means ours is the larger number: good for a rate, bad for a time.
        if (r.target > 0) std::snprintf(floor, sizeof floor, "%.3f", r.ours / r.target);
        std::printf("%-52s %14s %14s %8s %12s\n", r.measure.c_str(), Number(r.ours, r.unit).c_str(),
                    reference.c_str(), ratio, floor);
    }
}

void AddRowMaker(std::function<void()> make) {
    Makers().push_back(std::move(make));
}

void MakeRows() {
    // Runs without g_mutex: makers call AddResultRow and ReportedTimeNs, which lock it, and it is
    // not recursive.
    for (const auto& make : Makers()) make();
}

namespace {

bool EndsWith(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

}  // namespace

double ReportedTimeNs(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // With repetitions a benchmark reports aggregates named after it (mean,
    // median, stddev, cv): the median is read by its name, never the first
    // aggregate in name order.
    auto matches = [&](const std::string& name) {
        // A plain prefix test, so "/1" would also match "/10".
        return name.compare(0, prefix.size(), prefix) == 0;
    };
    for (const auto& [name, ns] : Times())
        if (matches(name) && EndsWith(name, "_median")) return ns;
    for (const auto& [name, ns] : Times()) {
        const bool aggregate =
            EndsWith(name, "_mean") || EndsWith(name, "_stddev") || EndsWith(name, "_cv");
        if (matches(name) && !aggregate) return ns;
    }
    return 0;
}

void RecordReportedTimeNs(const std::string& name, double ns) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // emplace keeps the first time recorded under a name; later ones are ignored.
    Times().emplace(name, ns);
}

}  // namespace vandrel::bench

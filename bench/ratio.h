// The benchmarks' main: it runs them, with the console table on standard error, and ends with
// one line on standard output per ratio of two benchmarks of the run (the median of
// repetitions when there are some, else the one run), with the bound set for it. tools/bench
// prints those lines.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

struct ratio {
    std::string over, under; // benchmark names with their arguments, as the table shows them
    std::string label;       // printed before the ratio
    double bound = 0;        // the most it may be; 0: none set
};

class ratioreporter : public benchmark::ConsoleReporter
{
  public:
    explicit ratioreporter(std::vector<ratio> ratios)
        : ConsoleReporter(isatty(STDERR_FILENO) ? OO_Defaults : OO_Tabular),
          ratios(std::move(ratios))
    {
        SetOutputStream(&std::cerr);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred &&
                (r.run_type == Run::RT_Iteration ||
                 (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")))
                times[r.run_name.str()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const ratio& q : ratios) {
            char bound[32] = "no bound";
            if (q.bound > 0) std::snprintf(bound, sizeof bound, "at most %g", q.bound);
            if (times.count(q.over) && times.count(q.under))
                std::printf("%s: %.2f (%s)\n", q.label.c_str(), times[q.over] / times[q.under],
                            bound);
            else
                std::printf("%s: not measured (%s)\n", q.label.c_str(), bound);
        }
        std::fflush(stdout);
    }

  private:
    std::vector<ratio> ratios;
    std::map<std::string, double> times;
};

// Runs the benchmarks registered, as BENCHMARK_MAIN would, with the ratios at the end.
inline int runratios(int argc, char** argv, std::vector<ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratioreporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// A console reporter that ends with the ratios of pairs of benchmarks measured in the same run
// (the median of repetitions when there are some, else the one run); used by the benchmarks
// that measure against a baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class ratioreporter : public benchmark::ConsoleReporter
{
  public:
    struct ratio {
        std::string over, under; // benchmark names with their arguments, as the table shows them
        std::string label;       // printed before the ratio
    };
    explicit ratioreporter(std::vector<ratio> ratios) : ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration ||
                (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median"))
                times[r.run_name.str()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const ratio& q : ratios)
            if (times.count(q.over) && times.count(q.under))
                std::printf("%s: %.2f\n", q.label.c_str(), times[q.over] / times[q.under]);
    }

  private:
    std::vector<ratio> ratios;
    std::map<std::string, double> times;
};

// Paired comparisons for the benchmarks: each row is our side against one
// or more peers doing the same work. Rows repeat in rounds; within a round
// every row runs its sides back to back, in alternating order from round to
// round, so a busy spell of the machine hits both sides alike. A row's ratio
// per round is our time over the fastest peer of that round; the table gives
// the median ratio and its spread over the rounds, and the result of the
// check that both sides produce equal (or near) outputs.
//
// Flags besides Google Benchmark's own: --rounds=N (default 9),
// --min_time=S seconds per run (default 0.05), --verbose (every run).
// UseManualTime(): the sides report their own time per iteration with
// State::SetIterationTime (CPU seconds, say) instead of the wall clock.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zkbench {

using Body = std::function<void(benchmark::State&)>;

struct Side {
  std::string name;
  Body body;
};

// What the output check of a row found.
struct Check {
  bool ok = false;
  std::string text;  // "equal", "max |d| 2, mean 0.41" ...
};

class Comparison {
 public:
  // `peers` of one row are alternatives of one library (flags, paths): the
  // fastest of them in each round is the peer's time.
  void Add(std::string row, Body ours, std::vector<Side> peers, Check check) {
    rows_.push_back(Row{std::move(row), std::move(ours), std::move(peers), std::move(check)});
  }

  void UseManualTime() { manual_ = true; }

  int Run(int argc, char** argv, const char* goal) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
      if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
        rounds_ = std::max(1, std::atoi(argv[i] + 9));
      } else if (std::strncmp(argv[i], "--min_time=", 11) == 0) {
        minTime_ = std::max(0.001, std::atof(argv[i] + 11));
      } else if (std::strcmp(argv[i], "--verbose") == 0) {
        verbose_ = true;
      } else {
        args.push_back(argv[i]);
      }
    }
    for (int r = 0; r < rounds_; ++r) {
      for (size_t k = 0; k < rows_.size(); ++k) {
        Row& row = rows_[k];
        std::vector<std::pair<std::string, Body*>> sides;
        sides.emplace_back(Name(row.name, "ours", r), &row.ours);
        for (Side& p : row.peers) sides.emplace_back(Name(row.name, p.name, r), &p.body);
        if (r % 2) std::reverse(sides.begin(), sides.end());
        for (auto& s : sides) {
          Body* body = s.second;
          auto* b = benchmark::RegisterBenchmark(s.first.c_str(), [body](benchmark::State& st) { (*body)(st); })
                        ->Unit(benchmark::kMillisecond)
                        ->MinTime(minTime_);
          if (manual_) b->UseManualTime();
        }
      }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Reporter reporter(verbose_);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return Print(reporter.seconds, goal);
  }

 private:
  struct Row {
    std::string name;
    Body ours;
    std::vector<Side> peers;
    Check check;
  };

  // Keeps each run's seconds per iteration; prints the runs only when asked.
  class Reporter : public benchmark::ConsoleReporter {
   public:
    explicit Reporter(bool verbose) : verbose_(verbose) {}
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
        seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
      if (verbose_) ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;

   private:
    bool verbose_;
  };

  static std::string Name(const std::string& row, const std::string& side, int round) {
    return row + "/" + side + "/" + std::to_string(round);
  }

  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  int Print(const std::map<std::string, double>& seconds, const char* goal) const {
    std::printf("\nour time / the peer's time, %d interleaved rounds (goal: %s)\n", rounds_, goal);
    std::printf("%-44s %9s %9s %7s %15s  %s\n", "row", "ours ms", "peer ms", "median", "spread min-max",
                "outputs");
    bool allOk = true;
    for (const Row& row : rows_) {
      std::vector<double> ratios, ours, peer;
      for (int r = 0; r < rounds_; ++r) {
        auto a = seconds.find(Name(row.name, "ours", r));
        double best = 0;
        for (const Side& p : row.peers) {
          auto b = seconds.find(Name(row.name, p.name, r));
          if (b != seconds.end() && b->second > 0 && (best == 0 || b->second < best)) best = b->second;
        }
        if (a == seconds.end() || best <= 0) continue;
        ratios.push_back(a->second / best);
        ours.push_back(a->second);
        peer.push_back(best);
      }
      allOk = allOk && row.check.ok;
      const std::string check = (row.check.ok ? "" : "MISMATCH: ") + row.check.text;
      if (ratios.empty()) {
        std::printf("%-44s %9s %9s %7s %15s  %s\n", row.name.c_str(), "-", "-", "-", "-", check.c_str());
        continue;
      }
      const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
      char spread[32];
      std::snprintf(spread, sizeof spread, "%.2f-%.2f", *lo, *hi);
      std::printf("%-44s %9.3f %9.3f %7.2f %15s  %s\n", row.name.c_str(), Median(ours) * 1e3, Median(peer) * 1e3,
                  Median(ratios), spread, check.c_str());
    }
    return allOk ? 0 : 1;
  }

  std::vector<Row> rows_;
  int rounds_ = 9;
  double minTime_ = 0.05;
  bool verbose_ = false;
  bool manual_ = false;
};

// Compares two byte buffers; `skip(i)` leaves byte i out (a spare byte).
template <class Skip>
Check CompareBytes(const unsigned char* a, const unsigned char* b, size_t n, int maxDiff, double maxMean, Skip skip) {
  int worst = 0;
  double sum = 0;
  size_t counted = 0, differing = 0;
  for (size_t i = 0; i < n; ++i) {
    if (skip(i)) continue;
    const int d = std::abs(int(a[i]) - int(b[i]));
    worst = std::max(worst, d);
    sum += d;
    differing += d != 0;
    ++counted;
  }
  Check c;
  const double mean = counted ? sum / double(counted) : 0;
  c.ok = counted > 0 && worst <= maxDiff && mean <= maxMean;
  char text[96];
  if (!counted)
    std::snprintf(text, sizeof text, "nothing compared");
  else if (!differing)
    std::snprintf(text, sizeof text, "equal");
  else
    std::snprintf(text, sizeof text, "near: max |d| %d, mean %.2f, %.1f%% differ", worst, mean,
                  100.0 * double(differing) / double(counted));
  c.text = text;
  return c;
}

}  // namespace zkbench

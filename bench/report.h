#pragma once
// Timing helpers and the printed table.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

double millisecondsOf(const std::function<void()>& work);
// The middle of five times: a run the busy machine slowed counts no more than a lucky one.
double median(std::vector<double> times);
// The median of five runs; prepare runs untimed before each run.
double medianOfFive(const std::function<void()>& prepare, const std::function<void()>& work);
double medianOfFive(const std::function<void()>& work);

// Peak resident memory of the process since the start or the last startPeak().
double peakMegabytes();
// Gives back the memory freed so far and starts a new peak, so that an operation's peak is its own
// and not that of a floor or an operation timed before it.
void startPeak();

struct Measurement {
  QString label;  // ASCII, so the columns line up
  int rows = -1;  // rows listed or handled; -1 when not meaningful
  double ms = 0;
  double floorMs = 0;
  std::optional<double> goal;     // largest ratio allowed; none: for information
  std::optional<double> limitMs;  // longest time allowed, whatever the floor
  QString note;                   // printed after the result, may hold Japanese
  double allowanceMs = 0;         // what any click costs (an empty one), allowed beside the floor
  bool floorAgrees = true;        // the floor gave the program's answer
  double peakMb = 0;              // peakMegabytes() when added, filled in by Report::add
};

class Report {
 public:
  void add(Measurement m);
  void print() const;
  bool allPassed() const;
  // Keeps each operation's time for a run with another number of entries to compare with.
  void save(const QString& path) const;
  // Each operation's growth from a saved run with fewer entries, against n log n.
  void printGrowth(const QString& savedPath, int savedEntries, int entries) const;

 private:
  std::vector<Measurement> rows_;
};

}  // namespace bench

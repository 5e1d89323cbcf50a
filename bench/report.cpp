#include "report.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/resource.h>

namespace bench {

namespace {

double ratioOf(const Measurement& m) { return m.floorMs > 0 ? m.ms / m.floorMs : 0; }

bool passes(const Measurement& m) { return !m.goal || ratioOf(m) <= *m.goal; }

QString goalText(const Measurement& m) {
  return m.goal ? QStringLiteral("≤ %1×").arg(*m.goal) : QStringLiteral("-   ");
}

QString resultText(const Measurement& m) {
  if (!m.goal) return QStringLiteral("info");
  return passes(m) ? QStringLiteral("PASS") : QStringLiteral("OVER");
}

void printLine(const Measurement& m) {
  const QString rows = m.rows >= 0 ? QString::number(m.rows) : QStringLiteral("-");
  std::printf("%-40s %7s %10.2f %10.2f %7.2f×  goal %s  %-4s %8.1f  %s\n", qPrintable(m.label),
              qPrintable(rows), m.ms, m.floorMs, ratioOf(m), qPrintable(goalText(m)),
              qPrintable(resultText(m)), m.peakMb, qPrintable(m.note));
}

}  // namespace

double millisecondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

double bestOfThree(const std::function<void()>& prepare, const std::function<void()>& work) {
  double best = std::numeric_limits<double>::infinity();
  for (int run = 0; run < 3; ++run) {
    prepare();
    best = std::min(best, millisecondsOf(work));
  }
  return best;
}

double bestOfThree(const std::function<void()>& work) {
  return bestOfThree([] {}, work);
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Report::add(Measurement m) {
  m.peakMb = peakMegabytes();
  rows_.push_back(m);
}

void Report::print() const {
  std::printf("%-40s %7s %10s %10s %8s  %-9s  %-4s %8s  %s\n", "operation", "rows", "time ms",
              "floor ms", "ratio", "goal", "result", "peak MB", "note");
  for (const Measurement& m : rows_) printLine(m);
}

bool Report::allPassed() const {
  return std::all_of(rows_.begin(), rows_.end(), passes);
}

}  // namespace bench

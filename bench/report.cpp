#include "report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <malloc.h>

namespace bench {

namespace {

double ratioOf(const Measurement& m) { return m.floorMs > 0 ? m.ms / m.floorMs : 0; }

bool passes(const Measurement& m) { return (!m.goal || ratioOf(m) <= *m.goal) && (!m.limitMs || m.ms <= *m.limitMs); }

QString goalText(const Measurement& m) {
  QStringList parts;
  if (m.goal) parts << QStringLiteral("≤ %1×").arg(*m.goal);
  if (m.limitMs) parts << QStringLiteral("< %1 ms").arg(*m.limitMs);
  return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

double nLogN(double n) { return n * std::log(n); }

QString resultText(const Measurement& m) {
  if (!m.goal && !m.limitMs) return QStringLiteral("info");
  return passes(m) ? QStringLiteral("PASS") : QStringLiteral("OVER");
}

void printLine(const Measurement& m) {
  const QString rows = m.rows >= 0 ? QString::number(m.rows) : QStringLiteral("-");
  std::printf("%-40s %7s %10.2f %10.2f %7.2f×  %-17s %-4s %8.1f  %s\n", qPrintable(m.label), qPrintable(rows), m.ms,
              m.floorMs, ratioOf(m), qPrintable(goalText(m)), qPrintable(resultText(m)), m.peakMb, qPrintable(m.note));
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
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;  // kB
  return 0;
}

void startPeak() {
  malloc_trim(0);
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");  // resets VmHWM
}

void Report::add(Measurement m) {
  m.peakMb = peakMegabytes();
  rows_.push_back(m);
}

void Report::print() const {
  std::printf("%-40s %7s %10s %10s %8s  %-15s %-4s %8s  %s\n", "operation", "rows", "time ms", "floor ms", "ratio",
              "goal", "result", "peak MB", "note");
  for (const Measurement& m : rows_) printLine(m);
}

bool Report::allPassed() const { return std::all_of(rows_.begin(), rows_.end(), passes); }

void Report::save(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  for (const Measurement& m : rows_)
    file.write(m.label.toUtf8() + '\t' + QByteArray::number(m.ms) + '\t' + QByteArray::number(m.floorMs) + '\n');
}

void Report::printGrowth(const QString& savedPath, int savedEntries, int entries) const {
  QFile file(savedPath);
  if (!file.open(QIODevice::ReadOnly)) return;
  struct Saved {
    double ms = 0;
    double floorMs = 0;
  };
  QMap<QString, Saved> saved;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (const QList<QByteArray> cells = line.split('\t'); cells.size() >= 2)
      saved.insert(QString::fromUtf8(cells[0]), {cells[1].toDouble(), cells.value(2).toDouble()});
  const double bound = nLogN(entries) / nLogN(savedEntries);
  std::printf("\ngrowth from %d to %d entries (n log n allows %.1f×; the floor's own growth for comparison)\n",
              savedEntries, entries, bound);
  for (const Measurement& m : rows_) {
    if (!saved.contains(m.label) || saved[m.label].ms <= 0) continue;
    const double growth = m.ms / saved[m.label].ms;
    const QString floorGrowth = saved[m.label].floorMs > 0
                                    ? QStringLiteral("floor %1×").arg(m.floorMs / saved[m.label].floorMs, 0, 'f', 1)
                                    : QString();
    std::printf("%-40s %10.2f → %10.2f ms  %6.1f×  %-4s  %s\n", qPrintable(m.label), saved[m.label].ms, m.ms, growth,
                growth <= bound ? "PASS" : "OVER", qPrintable(floorGrowth));
  }
}

}  // namespace bench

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

// A ratio this far below 1 means the floor does work the operation does not.
constexpr double kSuspectRatio = 0.5;

bool passes(const Measurement& m) {
  return m.floorAgrees && (!m.goal || m.ms <= *m.goal * m.floorMs + m.allowanceMs) &&
         (!m.limitMs || m.ms <= *m.limitMs);
}

QString goalText(const Measurement& m) {
  QStringList parts;
  if (m.goal) parts << QStringLiteral("≤ %1×%2").arg(*m.goal).arg(m.allowanceMs > 0 ? QStringLiteral("+e") : QString());
  if (m.limitMs) parts << QStringLiteral("< %1 ms").arg(*m.limitMs);
  return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

double nLogN(double n) { return n * std::log(n); }

QString resultText(const Measurement& m) {
  if (!m.floorAgrees) return QStringLiteral("FLOOR DIFFERS");
  if (!m.goal && !m.limitMs) return QStringLiteral("info");
  return passes(m) ? QStringLiteral("PASS") : QStringLiteral("OVER");
}

QString warningText(const Measurement& m) {
  if (!m.floorAgrees) return QStringLiteral("; the floor's answer is not the program's");
  if (m.goal && m.floorMs > 0 && ratioOf(m) < kSuspectRatio)
    return QStringLiteral("; ratio far below 1: the floor is suspect");
  return QString();
}

void printLine(const Measurement& m) {
  const QString rows = m.rows >= 0 ? QString::number(m.rows) : QStringLiteral("-");
  std::printf("%-40s %7s %10.2f %10.2f %7.2f×  %-17s %-4s %8.1f  %s\n", qPrintable(m.label), qPrintable(rows), m.ms,
              m.floorMs, ratioOf(m), qPrintable(goalText(m)), qPrintable(resultText(m)), m.peakMb,
              qPrintable(m.note + warningText(m)));
}

}  // namespace

double millisecondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> times) {
  const auto middle = times.begin() + qsizetype(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  return *middle;
}

double medianOfFive(const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> times(5);
  for (double& time : times) {
    prepare();
    time = millisecondsOf(work);
  }
  return median(std::move(times));
}

double medianOfFive(const std::function<void()>& work) {
  return medianOfFive([] {}, work);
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

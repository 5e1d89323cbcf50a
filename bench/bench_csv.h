#pragma once
// The CSV export and import measured against the same work done bare.
#include <QString>

class Database;
namespace seams {
class TestSeams;
}

namespace bench {

class BareConnection;
class Report;

// Gives a third of the book roster rows, then measures the export of every entry with details
// and the preview plus import of the exported file into a second, empty book.
// Each operation's own peak resident memory, in MB.
struct CsvPeaks {
  double exportMb = 0;
  double importMb = 0;
};

CsvPeaks measureCsv(Database& book, BareConnection& bare, Report& report, seams::TestSeams& seams,
                    const QString& folder);

}  // namespace bench

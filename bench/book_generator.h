#pragma once
// A large, realistic book for the benchmark. Every entry is a pure function of its index, so
// the generator holds nothing in memory and a duplicate can recompute the address it copies.
#include <QString>
#include <QStringList>

namespace bench {

struct Entry {
  QString name;
  QString address;
  QString reading;
  QString key;  // "G1/G2/" or " " for no group
};

class BookGenerator {
 public:
  explicit BookGenerator(int count);

  int count() const { return count_; }
  Entry entry(int index) const;

  // Found in no name or reading and in the address of exactly count / 100 entries.
  static QString searchToken();
  int tokenEntries() const { return count_ / 100; }

  static QStringList groupNames();
  // A group that holds roughly one entry in fifteen.
  static QString typicalGroup();

  // Fills an empty book (created by book::create) in one transaction. Throws on failure.
  void fill(const QString& bookPath) const;

 private:
  bool isTokenEntry(int index) const;
  bool isDuplicateEntry(int index) const;
  int duplicateSource(int index) const;
  QString ownAddress(int index) const;
  QString address(int index) const;

  int count_;
  int duplicateStride_;
};

}  // namespace bench

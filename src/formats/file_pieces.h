#pragma once
// A file's bytes read a piece at a time where they are needed, so that a large file is never held
// whole; the CSV and vCard readers find their lines in them. Line ends are single bytes in CP932
// and UTF-8, never part of another character.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <memory>

class FilePieces {
 public:
  // The file, open for reading; offsets count from origin (past a byte-order mark, say).
  explicit FilePieces(std::unique_ptr<QIODevice> file, qsizetype origin = 0);
  // Bytes already in memory, read the same way.
  static std::unique_ptr<QIODevice> held(const QByteArray& bytes);

  qsizetype size() const { return size_; }
  // The bytes [from, to), or as many as could be read.
  QByteArrayView bytes(qsizetype from, qsizetype to) const;
  // The line end (CR or LF) at or after start, or the end of the file.
  qsizetype lineEndFrom(qsizetype start) const;
  // Past the line end at at: CR LF counts as one.
  qsizetype pastLineEnd(qsizetype at) const;
  // Why the file could not be read, once a read fell short; empty while it could.
  QString readError() const { return readError_; }

 private:
  QByteArrayView piece(qsizetype from, qsizetype atLeast) const;
  void readPiece(qsizetype wanted) const;

  std::unique_ptr<QIODevice> file_;
  qsizetype origin_;
  qsizetype size_;
  // The bytes last read, from pieceStart_.
  mutable QByteArray piece_;
  mutable qsizetype pieceStart_ = 0;
  mutable QString readError_;
};

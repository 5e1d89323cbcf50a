#include "formats/file_pieces.h"

#include <QBuffer>
#include <algorithm>

namespace {

// How much is read at a time: many lines, and few reads.
constexpr qsizetype kPiece = 1024 * 1024;

}  // namespace

FilePieces::FilePieces(std::unique_ptr<QIODevice> file, qsizetype origin)
    : file_(std::move(file)), origin_(origin), size_(std::max<qsizetype>(0, file_->size() - origin)) {}

std::unique_ptr<QIODevice> FilePieces::held(const QByteArray& bytes) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  return buffer;
}

// The rest of the piece held from from, which holds atLeast bytes unless the file ends before or
// could not be read: when it does not, the piece is read anew from there.
QByteArrayView FilePieces::piece(qsizetype from, qsizetype atLeast) const {
  atLeast = std::min(atLeast, size_ - from);
  const qsizetype pieceEnd = pieceStart_ + piece_.size();
  if (from < pieceStart_ || from + atLeast > pieceEnd || (from == pieceEnd && from < size_)) {
    const qsizetype wanted = std::min(std::max(atLeast, kPiece), size_ - from);
    piece_.clear();  // before the next is read, so that two are never held at once
    pieceStart_ = from;
    if (file_->seek(origin_ + from)) readPiece(wanted);
    if (piece_.size() < wanted && readError_.isEmpty())
      readError_ = file_->atEnd() ? QStringLiteral("ファイルが読み込みの途中で短くなりました。") : file_->errorString();
  }
  return QByteArrayView(piece_).sliced(from - pieceStart_);
}

// A read may give less than asked for before the end, and gives nothing at the end or on a failure.
void FilePieces::readPiece(qsizetype wanted) const {
  for (QByteArray more; piece_.size() < wanted && !(more = file_->read(wanted - piece_.size())).isEmpty();)
    piece_ += more;
}

QByteArrayView FilePieces::bytes(qsizetype from, qsizetype to) const {
  const QByteArrayView held = piece(from, to - from);
  return held.first(std::min(to - from, held.size()));
}

// A long line is read in pieces twice as long each time, so that it costs a few times its length
// at most.
qsizetype FilePieces::lineEndFrom(qsizetype start) const {
  for (qsizetype wanted = 0;; wanted = std::max(kPiece, 2 * wanted)) {
    const QByteArrayView held = piece(start, wanted);
    const auto end = std::ranges::find_if(held, [](char c) { return c == '\r' || c == '\n'; });
    if (end != held.end()) return start + (end - held.begin());
    if (start + held.size() >= size_ || held.size() < wanted) return start + held.size();
    wanted = held.size();
  }
}

qsizetype FilePieces::pastLineEnd(qsizetype at) const {
  if (at >= size_) return size_;
  return bytes(at, at + 2) == "\r\n" ? at + 2 : at + 1;
}

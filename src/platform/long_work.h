#pragma once
// Work over many thousand lines: a progress dialog that appears only when the work takes a
// while, and events handled now and then so that the windows stay drawn.
#include <QProgressDialog>
#include <QString>

#include "platform/ui_seams.h"

class LongWork {
 public:
  LongWork(QWidget* parent, const QString& label, qsizetype total, bool cancellable);
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // Called for every item; every few thousand items the dialog moves on. False once the user
  // has cancelled.
  bool step(qsizetype done);
  // The dialog moves on now.
  bool report(qsizetype done);

 private:
  // Events handled meanwhile reach every window: their handlers wait until the work is done.
  seams::DialogOpen open_;
  // Placed over its parent, and gone with the work.
  QProgressDialog dialog_;
  qsizetype total_;
};

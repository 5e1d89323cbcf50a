#include "platform/window_layout.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

#include "platform/look.h"

namespace window_layout {

namespace {

// Where fitFont leaves the scale, for lengths the window sets later.
const char* const kScale = "designScale";

// How many times larger a control's text is than its design: the application's font is designed
// at look::kWindowPoints, a control's own font at its size, each at 96 dpi.
double fontGrowth(const QWidget* control) {
  const QFont font = control->font();
  const double designed = control->testAttribute(Qt::WA_SetFont) ? font.pointSizeF() : look::kWindowPoints;
  if (designed <= 0) return 1;
  return font.pointSizeF() * control->logicalDpiY() / (designed * 96);
}

// The width a control's caption takes, none for a control without one.
int captionWidth(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control))
    return label->text().isEmpty() || label->wordWrap() ? 0 : label->sizeHint().width();
  if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
    return control->sizeHint().width();
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    if (button->text().isEmpty()) return 0;
    // The style's least width for a push button is wider than our small buttons; only the text,
    // its margin and the frame count.
    const QStyle* style = button->style();
    return button->fontMetrics().horizontalAdvance(button->text()) +
           style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  }
  return 0;
}

// The multiple of its size a control needs to show its caption whole in a font larger than the
// design's: above 1 when it lacks room. A caption in the designed font is left as designed.
double lack(const QWidget* control) {
  const auto* label = qobject_cast<const QLabel*>(control);
  const bool wraps = label && label->wordWrap() && !label->text().isEmpty();
  const int width = captionWidth(control);
  if ((width == 0 && !wraps) || fontGrowth(control) <= 1) return 0;
  const int height = wraps ? label->heightForWidth(control->width()) : control->fontMetrics().height();
  return std::max(double(width) / control->width(), double(height) / control->height());
}

// Abutting rectangles stay abutting: each edge is scaled, not each size.
QRect scaled(const QRect& r, double scale) {
  const auto at = [scale](int pixels) { return qRound(pixels * scale); };
  return QRect(QPoint(at(r.left()), at(r.top())), QPoint(at(r.x() + r.width()) - 1, at(r.y() + r.height()) - 1));
}

QList<QWidget*> controlsOf(QWidget* window) {
  QList<QWidget*> controls;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) controls << child;
  return controls;
}

class EdgeFollower : public QObject {
 public:
  EdgeFollower(QWidget* window, const QList<Follow>& follows)
      : QObject(window), window_(window), least_(window->size()), follows_(follows) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) follow();
    return false;
  }

 private:
  static int moved(double share, int growth) { return qRound(share * growth); }

  // By what the growth changed since the last time, so that a control the window has resized
  // for its own reasons keeps that size.
  void follow() {
    const QSize growth = window_->size() - least_;
    const auto step = [](double share, int now, int before) { return moved(share, now) - moved(share, before); };
    for (const Follow& f : follows_) {
      QRect r = f.control->geometry();
      r.adjust(step(f.across.near, growth.width(), followed_.width()),
               step(f.down.near, growth.height(), followed_.height()),
               step(f.across.far, growth.width(), followed_.width()),
               step(f.down.far, growth.height(), followed_.height()));
      f.control->setGeometry(r);
    }
    followed_ = growth;
  }

  QWidget* window_;
  QSize least_;
  QSize followed_{0, 0};
  QList<Follow> follows_;
};

}  // namespace

Share spreadAcross(const QWidget* control) {
  const double width = control->parentWidget()->width();
  return {control->x() / width, (control->x() + control->width()) / width};
}

void fitFont(QWidget* window) {
  const QList<QWidget*> controls = controlsOf(window);
  double scale = 1;
  for (const QWidget* control : controls) scale = std::max(scale, lack(control));
  if (scale == 1) return;
  window->setProperty(kScale, scale);
  for (QWidget* control : controls) control->setGeometry(scaled(control->geometry(), scale));
  window->setFixedSize(scaled(QRect(QPoint(0, 0), window->size()), scale).size());
}

int px(const QWidget* window, int twips) {
  const QVariant scale = window->property(kScale);
  return scale.isValid() ? qRound(look::px(twips) * scale.toDouble()) : look::px(twips);
}

void followEdges(QWidget* window, const QList<Follow>& follows) {
  window->setMinimumSize(window->size());
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  new EdgeFollower(window, follows);
}

}  // namespace window_layout

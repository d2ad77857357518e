#include "app/held_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <utility>

namespace zarvo {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

HeldInput::HeldInput() { QCoreApplication::instance()->installEventFilter(this); }

HeldInput::~HeldInput() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  for (Kept& kept : kept_) {
    // The copy keeps the original's spontaneous mark; notify() delivers it
    // with the mark, through the application's filters, as the window
    // system's own event was to be.
    QMetaObject::invokeMethod(
        application,
        [kept = std::make_shared<Kept>(std::move(kept))] {
          if (kept->event == nullptr) {
            kept->call();
          } else if (kept->receiver != nullptr) {
            QCoreApplication::instance()->notify(kept->receiver, kept->event.get());
          }
        },
        Qt::QueuedConnection);
  }
}

void HeldInput::SetHolding(bool holding) { holding_ = holding; }

void HeldInput::Defer(std::function<void()> call) { kept_.push_back({nullptr, nullptr, std::move(call)}); }

void HeldInput::Discard() { kept_.clear(); }

bool HeldInput::eventFilter(QObject* watched, QEvent* event) {
  // The event's type first: the filter sees every event of the program,
  // some addressed to the browser engine's own objects, which are not to be
  // looked into.
  if (!holding_ || !IsUserInput(event->type()) || !event->spontaneous() || !watched->isWindowType()) return false;
  if (event->type() == QEvent::MouseMove && !kept_.empty() && kept_.back().event != nullptr &&
      kept_.back().event->type() == QEvent::MouseMove && kept_.back().receiver == watched) {
    kept_.back().event.reset(event->clone());
    return true;
  }
  kept_.push_back({watched, std::unique_ptr<QEvent>(event->clone()), nullptr});
  return true;
}

}  // namespace zarvo

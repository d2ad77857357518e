// HeldInput: the user's input kept back while a search waits for the
// network, so the window goes on painting, ticking and answering the window
// manager and the accessibility bus, while nothing the user does runs until
// the search has ended; then it runs as if it had just arrived, in order.
//
// While holding, every spontaneous event of user input (IsUserInput)
// addressed to one of the application's windows is copied and kept
// instead of delivered. Mouse moves in a row keep only the last one. Calls
// handed to Defer() join the same queue. When the HeldInput ends, each kept
// event and call is posted, in the order it came, to run once control is
// back in an event loop; a kept event is delivered to its window as a
// spontaneous event, as the window system would have, so a click gives the
// focus as usual. Discard() drops the queue instead (the program is ending).
//
// Example:
//   {
//     HeldInput held;
//     held.SetHolding(true);
//     loop.exec();            // a click on "搜索" arrives: kept
//     held.SetHolding(false);
//   }                         // the click is posted; it runs afterwards
#ifndef ZARVO_APP_HELD_INPUT_H_
#define ZARVO_APP_HELD_INPUT_H_

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo {

// IsUserInput()
//
// True iff events of `type` carry what the user does (mouse, wheel, keys,
// shortcuts, touch, tablet, input method, a context-menu request), as
// opposed to what the window system or the program itself says (painting,
// closing, timers, queued calls).
//
// Example: IsUserInput(QEvent::KeyPress) is true; IsUserInput(QEvent::Close)
// is false.
bool IsUserInput(QEvent::Type type);

class HeldInput : public QObject {
 public:
  HeldInput();
  ~HeldInput() override;
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Starts or stops keeping input back; input already kept stays kept.
  void SetHolding(bool holding);

  // Keeps `call` in the queue, behind the input kept so far.
  void Defer(std::function<void()> call);

  // Drops everything kept; nothing is posted at the end.
  void Discard();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Kept {
    QPointer<QObject> receiver;       // the window the event was for
    std::unique_ptr<QEvent> event;    // or, when null, `call`
    std::function<void()> call;
  };

  bool holding_ = false;
  std::vector<Kept> kept_;
};

}  // namespace zarvo

#endif  // ZARVO_APP_HELD_INPUT_H_

#include "TWindowMover.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

TWindowMover* current = nullptr;

enum class Session { X11, Wayland, Other };

Session CurrentSession() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return Session::Wayland;
  if (platform != QLatin1String("xcb")) return Session::Other;
  // An X client of a Wayland compositor (through XWayland): the compositor places windows
  // itself and re-centres one that asks to be put somewhere.
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
      qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland")) {
    return Session::Wayland;
  }
  return Session::X11;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager of `root` says it takes move requests.
bool WindowManagerMoves(xcb_connection_t* c, xcb_window_t root, xcb_atom_t moveResize) {
  const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, cookie, nullptr), &std::free);
  if (reply == nullptr || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
  return std::find(atoms, atoms + count, moveResize) != atoms + count;
}

// Asks the X11 window manager for a title bar's move that began with `button` down at
// `pressGlobal`. Qt's own request names the pointer's place at the moment of asking, so a
// move begun past the drag distance would leave the window that far behind the pointer;
// naming the press's place moves the window by the whole travel.
bool StartX11Move(QWidget* window, Qt::MouseButton button, QPoint pressGlobal) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return false;
  xcb_connection_t* c = x11->connection();
  const auto id = xcb_window_t(window->winId());
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
  if (geometry == nullptr) return false;
  const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
  if (moveResize == XCB_ATOM_NONE || !WindowManagerMoves(c, geometry->root, moveResize)) {
    return false;
  }
  const double scale = window->devicePixelRatioF();
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = moveResize;
  message.data.data32[0] = uint32_t(std::lround(pressGlobal.x() * scale));
  message.data.data32[1] = uint32_t(std::lround(pressGlobal.y() * scale));
  message.data.data32[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  message.data.data32[3] = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
  message.data.data32[4] = 1;  // asked for by an ordinary program
  // The window manager takes the pointer over: it cannot while this program holds it.
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  xcb_send_event(c, 0, geometry->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  return true;
}

}  // namespace

TWindowMover::TWindowMover(QWidget* window, Qt::MouseButton button, QPoint pressGlobal)
    : QObject(window),
      window_(window),
      button_(button),
      pressGlobal_(pressGlobal),
      startPos_(window->pos()) {
  qApp->installEventFilter(this);
}

TWindowMover::~TWindowMover() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
  if (current == this) current = nullptr;
}

void TWindowMover::Start(QWidget* window, Qt::MouseButton button, QPoint pressGlobal) {
  if (current != nullptr) current->Finish();
  if (window == nullptr || button == Qt::NoButton) return;
  current = new TWindowMover(window, button, pressGlobal);
}

bool TWindowMover::Moving() {
  return current != nullptr;
}

void TWindowMover::Finish() {
  qApp->removeEventFilter(this);
  if (current == this) current = nullptr;
  deleteLater();
}

bool TWindowMover::Begin() {
  switch (CurrentSession()) {
    case Session::X11:
      // openbox, for one, ends a move that a right or middle press began only on a left
      // release: those buttons are followed here.
      if (button_ == Qt::LeftButton && StartX11Move(window_, button_, pressGlobal_)) return false;
      break;
    case Session::Wayland:
    case Session::Other: {
      // A compositor ends its move on the release of any button. It places windows itself
      // and would re-centre one that asked to be put somewhere.
      QWindow* handle = window_->windowHandle();
      if (handle != nullptr && handle->startSystemMove()) return false;
      break;
    }
  }
  following_ = true;
  return true;
}

bool TWindowMover::eventFilter(QObject* watched, QEvent* event) {
  if (current != this) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  // The window-level copy of the event is left alone: Qt keeps its own record of which
  // widget took the press there, and the next press must find the control under the pointer.
  if (!watched->isWidgetType()) return false;
  if (window_ == nullptr) {
    Finish();
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const bool released = type == QEvent::MouseButtonRelease && mouse->button() == button_;
  // A release lost to another window (a modal box, the window manager) ends the move at the
  // next movement without the button.
  if (!released && !mouse->buttons().testFlag(button_)) {
    Finish();
    return false;
  }
  const QPoint travel = mouse->globalPosition().toPoint() - pressGlobal_;
  if (!following_) {
    // A release before the pointer went far enough was a tap or a click: nothing moves, and
    // the event goes on to the control as usual.
    if (released) {
      Finish();
      return false;
    }
    // A compositor moves the window by the pointer's travel from where its move begins and
    // cannot be told where the press was: there the first movement hands it over, so that
    // no more than that movement is lost. Elsewhere the move keeps the whole travel, and
    // the desktop's drag distance tells a drag from a shaky click.
    // Qt on X11 grows the drag distance with Xft.dpi as if it counted screen pixels; on a
    // zoomed window a move counts in zoomed ones, so it is taken back to the screen's.
    const int distance =
        CurrentSession() == Session::Wayland
            ? 1
            : std::max(1, int(std::lround(QGuiApplication::styleHints()->startDragDistance() /
                                          window_->devicePixelRatioF())));
    if (travel.manhattanLength() < distance) return false;
    if (!Begin()) {
      Finish();
      return true;
    }
  }
  window_->move(startPos_ + travel);
  if (released) Finish();
  return true;
}

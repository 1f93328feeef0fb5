/*
 * Answers Qt's questions about the controls and sends Qt their changes. Qt gets a TWindowInterface
 * from Factory for a control with a widget of its own; a control painted by its parent gets a
 * TControlInterface from TAccessible::Of, whose id is kept in Registered(). InterfaceOf picks
 * between the two, and the form's child list, its focus and the events in Changed all go through
 * it. Registered() also tells a queued click whether its control still exists, so Removed has to
 * be called before a painted control is destroyed.
 */
#include "TAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <map>

#include "TApplication.h"
#include "TControl.h"
#include "TControlWidget.h"
#include "TForm.h"
#include "TGraphicControl.h"
#include "TGuard.h"
#include "TProgressBar.h"
#include "TTextBoundaries.h"
#include "TWinControl.h"

namespace {

// There is no default case, so a compiler that warns about unhandled enum values points here when
// a role is added. None, and a value outside the list, end as NoRole.
QAccessible::Role QtRole(TControl::Role role) {
  switch (role) {
    case TControl::Role::Button:
      return QAccessible::Button;
    case TControl::Role::MenuButton:
      return QAccessible::ButtonMenu;
    case TControl::Role::MenuItem:
      return QAccessible::MenuItem;
    case TControl::Role::Text:
      return QAccessible::EditableText;
    case TControl::Role::ProgressBar:
      return QAccessible::ProgressBar;
    case TControl::Role::Window:
      return QAccessible::Window;
    case TControl::Role::None:
      break;
  }
  return QAccessible::NoRole;
}

// Char is the fallback: CharBoundary leaves the switch to reach it, and so does a value not
// listed. NoBoundary asks for the text as one piece.
TTextBoundaries::Unit UnitOf(QAccessible::TextBoundaryType type) {
  switch (type) {
    case QAccessible::CharBoundary:
      break;
    case QAccessible::WordBoundary:
      return TTextBoundaries::Unit::Word;
    case QAccessible::SentenceBoundary:
      return TTextBoundaries::Unit::Sentence;
    case QAccessible::ParagraphBoundary:
      return TTextBoundaries::Unit::Paragraph;
    case QAccessible::LineBoundary:
      return TTextBoundaries::Unit::Line;
    case QAccessible::NoBoundary:
      return TTextBoundaries::Unit::Whole;
  }
  return TTextBoundaries::Unit::Char;
}

// A reader counts in the screen's own pixels, and Qt's bridge hands it the rectangles as
// they are: on a zoomed window, the window's pixels are taken to the screen's here. A
// screen keeps its corner where it is and grows from it, as Qt scales it.
double ZoomOf(const QWidget* widget) {
  return widget != nullptr ? widget->devicePixelRatioF() : 1.0;
}
// Without a widget or a screen the origin is (0, 0), so scaling then starts from there.
QPoint ScreenOrigin(const QWidget* widget) {
  const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
  return screen != nullptr ? screen->geometry().topLeft() : QPoint();
}
// Scales the distance from the screen's corner, not the whole coordinate. With the screen at
// (1920, 0) and zoom 2, a 30 by 10 rectangle at (2020, 50) lies 100 right and 50 down of the
// corner, so it becomes 60 by 20 at (2120, 100). A null rectangle passes through unchanged.
QRect ToScreen(const QWidget* widget, const QRect& global) {
  const double zoom = ZoomOf(widget);
  if (zoom == 1.0 || global.isNull()) return global;
  const QPoint origin = ScreenOrigin(widget);
  const QPointF corner = QPointF(origin) + QPointF(global.topLeft() - origin) * zoom;
  return QRect(corner.toPoint(), (QSizeF(global.size()) * zoom).toSize());
}
// The inverse of ToScreen for a point: with the same screen and zoom 2, (2120, 100) goes back to
// (2020, 50). The result is rounded to a whole window pixel, so neighbouring screen pixels can
// give the same point.
QPoint FromScreen(const QWidget* widget, const QPoint& screen) {
  const double zoom = ZoomOf(widget);
  if (zoom == 1.0) return screen;
  const QPoint origin = ScreenOrigin(widget);
  return origin + (QPointF(screen - origin) / zoom).toPoint();
}

// Where a control is on the screen.
QRect ScreenRect(const TControl* control) {
  // The bounds count from the parent's corner, so the parent's widget maps them. A control without
  // a parent has no place on the screen and gives a null rectangle.
  const TWinControl* parent = control->Parent();
  if (parent == nullptr) return {};
  const QRect r = control->BoundsRect();
  const QWidget* widget = parent->Widget();
  return ToScreen(widget, QRect(widget->mapToGlobal(r.topLeft()), r.size()));
}

// Clicks `control` as a click of the mouse does, once the reader's call has returned: a
// click may open a modal dialog, and the reader must not wait for it to close.
void ClickSoon(TControl* control);

// The controls a form shows to a reader, in its reading order.
std::vector<TControl*> Listed(const TWinControl* window) {
  // Built afresh on each call, so an index into it holds only until a control is shown, hidden or
  // reordered. A window that is not a form lists nothing.
  std::vector<TControl*> list;
  const auto* form = dynamic_cast<const TForm*>(window);
  if (form == nullptr) return list;
  for (TControl* c : form->ReadingOrder()) {
    // The parent's visibility is checked as well: a control may still count as visible itself
    // while the parent that holds it is hidden.
    if (c->AccessibleRole() != TControl::Role::None && c->Visible() && c->Parent() != nullptr &&
        c->Parent()->Visible()) {
      list.push_back(c);
    }
  }
  return list;
}

// For a windowed control Qt looks up the widget's interface and calls Factory when it has none
// yet. The cast relies on IsWindowed being true only for a TWinControl. TAccessible::Of calls back
// here for windowed controls only, so the two cannot call each other endlessly.
QAccessibleInterface* InterfaceOf(TControl* control) {
  if (control->IsWindowed()) {
    return QAccessible::queryAccessibleInterface(static_cast<TWinControl*>(control)->Widget());
  }
  return TAccessible::Of(control);
}

// A painted control reports this state whole; TWindowInterface::state takes only some of its
// flags.
QAccessible::State StateOf(const TControl* control) {
  QAccessible::State s;
  s.disabled = !control->Enabled();
  s.invisible = !control->Visible();
  const TForm* form = control->ParentForm();
  const TControl::Role role = control->AccessibleRole();
  if (role == TControl::Role::Button || role == TControl::Role::MenuButton ||
      role == TControl::Role::MenuItem) {
    s.focusable = true;
    // All of this must hold: the form names this control as its focused one, the control can take
    // the focus now, and the form's window is active. A form in the background therefore reports
    // no focused button.
    s.focused = form != nullptr && form->FocusedControl() == control && control->CanFocus() &&
                form->Widget()->isActiveWindow();
  }
  if (role == TControl::Role::MenuButton) {
    // Qt's bridge passes no has-popup on to readers; expandable with its state does pass,
    // and says as much: the button opens something.
    s.hasPopup = true;
    s.expandable = true;
    s.expanded = control->AccessibleExpanded();
    s.collapsed = !control->AccessibleExpanded();
  }
  if (role == TControl::Role::Text) {
    s.readOnly = true;
    s.multiLine = false;
  }
  return s;
}

// A control painted by its parent: a button or a menu entry.
class TControlInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // The pointer is borrowed. Qt or a reader may still ask after the control has gone, so each
  // method that uses control_ checks it for null and then gives an empty answer.
  explicit TControlInterface(TControl* control) : control_(control) {}

  bool isValid() const override { return control_ != nullptr; }
  // No widget is offered for a painted control, so Qt finds its place through window() and
  // parent() instead.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    const TForm* form = control_ != nullptr ? control_->ParentForm() : nullptr;
    return form != nullptr ? form->Widget()->windowHandle() : nullptr;
  }
  // The form is given as the parent even when the control sits in another control, to agree with
  // the flat list that the form's child() returns.
  QAccessibleInterface* parent() const override {
    TForm* form = control_ != nullptr ? control_->ParentForm() : nullptr;
    return form != nullptr ? QAccessible::queryAccessibleInterface(form->Widget()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (control_ == nullptr || t != QAccessible::Name) return {};
    return QString::fromStdString(control_->AccessibleName());
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return control_ != nullptr ? ScreenRect(control_) : QRect(); }
  QAccessible::Role role() const override {
    return control_ != nullptr ? QtRole(control_->AccessibleRole()) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    return control_ != nullptr ? StateOf(control_) : QAccessible::State();
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The action interface is a second base class with its own address inside the object. The cast
    // moves the pointer there before it becomes void*; a plain `this` would point at the wrong
    // part.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  // A control that cannot be clicked now (disabled, or hidden with its menu) offers nothing
  // to do: a reader does not offer it, and a call that comes anyway does nothing.
  QStringList actionNames() const override {
    if (control_ == nullptr || !control_->CanFocus()) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    // CanFocus is tested here and again when the queued click runs, as the control may be disabled
    // or hidden in between.
    if (control_ != nullptr && name == pressAction() && control_->CanFocus()) ClickSoon(control_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Called by TAccessible::Removed before the interface is deleted; from then on isValid() is
  // false.
  void Detach() { control_ = nullptr; }

 private:
  TControl* control_;
};

// A control's own window: the form, a text box, the progress bar.
class TWindowInterface : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleValueInterface {
 public:
  // The base class is built before widget_ is set, so the role comes from the static RoleOf, which
  // needs only the argument.
  explicit TWindowInterface(TControlWidget* widget)
      : QAccessibleWidget(widget, QtRole(RoleOf(widget))), widget_(widget) {}

  // Asked of the widget each time and possibly null, so callers test it before use.
  TWinControl* Control() const { return widget_->Control(); }
  QAccessible::Role role() const override {
    // Read from the control at each call, so it does not depend on the role passed to the base
    // class at construction.
    return Control() != nullptr ? QtRole(Control()->AccessibleRole()) : QAccessible::NoRole;
  }

  // A form's name is its window title; other controls give their accessible name. Value is filled
  // only for a text box, and the text methods below all read the text through it, so for other
  // roles they work on an empty string.
  QString text(QAccessible::Text t) const override {
    TWinControl* c = Control();
    if (c == nullptr) return {};
    if (t == QAccessible::Name) {
      return c->AccessibleRole() == TControl::Role::Window
                 ? widget_->windowTitle()
                 : QString::fromStdString(c->AccessibleName());
    }
    if (t == QAccessible::Value && c->AccessibleRole() == TControl::Role::Text) {
      return QString::fromStdString(c->AccessibleText());
    }
    return {};
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    TWinControl* c = Control();
    // The window holds the keyboard for its controls: while one of them has the focus, the
    // reader is told that one is focused, not the window.
    if (focusChild() != nullptr) s.focused = false;
    // For a text box or progress bar these three flags replace those of Qt's widget, which knows
    // nothing of the control's own rules. The other flags, such as visibility, stay as Qt reports
    // them.
    if (c != nullptr && c->AccessibleRole() != TControl::Role::Window) {
      const QAccessible::State own = StateOf(c);
      s.readOnly = own.readOnly;
      s.focusable = false;
      s.disabled = own.disabled;
    }
    return s;
  }

  // Count, child() and indexOfChild() all use Listed, so their indices agree as long as nothing
  // changes between the calls.
  int childCount() const override {
    return Control() != nullptr ? static_cast<int>(Listed(Control()).size()) : 0;
  }
  QAccessibleInterface* child(int index) const override {
    if (Control() == nullptr) return nullptr;
    const std::vector<TControl*> list = Listed(Control());
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return InterfaceOf(list[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i) {
      // Comparing pointers works because a control keeps one interface while it is registered:
      // asking again returns the same object.
      if (this->child(i) == child) return i;
    }
    return -1;
  }
  QRect rect() const override { return ToScreen(widget_, QAccessibleWidget::rect()); }
  // The point is in screen pixels, as are the children's rectangles. Where children overlap, the
  // first in reading order wins.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* c = child(i);
      if (c != nullptr && c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }
  // A control that holds the form's focus but cannot take it now, such as a disabled one, counts
  // as no focus. The window then keeps its own focused flag in state().
  QAccessibleInterface* focusChild() const override {
    const auto* form = dynamic_cast<const TForm*>(Control());
    if (form == nullptr || form->FocusedControl() == nullptr || !form->FocusedControl()->CanFocus())
      return nullptr;
    return InterfaceOf(form->FocusedControl());
  }

  // The class implements text and value for every window, but offers each only for the role it
  // fits, so a reader does not find a value on a text box or text on a progress bar.
  void* interface_cast(QAccessible::InterfaceType type) override {
    const TControl::Role role =
        Control() != nullptr ? Control()->AccessibleRole() : TControl::Role::None;
    if (type == QAccessible::TextInterface && role == TControl::Role::Text) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::ValueInterface && role == TControl::Role::ProgressBar) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  // The text of a text box: read only, no cursor, no selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    // A negative end means up to the end of the text. For "Brook", (1, 3) gives "ro" and (1, -1)
    // gives "rook".
    return text(QAccessible::Value).mid(start, end < 0 ? -1 : end - start);
  }
  // Counts UTF-16 units, as QString does, so a character outside the basic plane counts as two.
  // The offsets in the other text methods count the same way.
  int characterCount() const override { return static_cast<int>(text(QAccessible::Value).size()); }
  // The pieces are cut here: Qt's own cutting never returns for some questions (the word
  // at the end of the text, or at a leading '/'), which froze the window.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return Piece(&TTextBoundaries::Before, offset, type, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return Piece(&TTextBoundaries::At, offset, type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return Piece(&TTextBoundaries::After, offset, type, start, end);
  }
  // On the screen, as the bridge expects.
  QRect characterRect(int offset) const override {
    const QRect r = Control() != nullptr ? Control()->AccessibleCharacterRect(offset) : QRect();
    // The rectangle comes in the widget's coordinates and is made global before it is scaled. A
    // null one is returned as it is, without being given a place on the screen.
    return r.isNull() ? r : ToScreen(widget_, QRect(widget_->mapToGlobal(r.topLeft()), r.size()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    // The steps of characterRect in reverse: the zoom is taken out first, then the point is moved
    // into the widget's coordinates.
    return Control() != nullptr
               ? Control()->AccessibleOffsetAt(widget_->mapFromGlobal(FromScreen(widget_, point)))
               : -1;
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    // No formatting is reported: a single run covers the whole text, whatever offset was asked
    // for.
    return {};
  }

  // The progress bar's value: read only.
  QVariant currentValue() const override {
    // Gives an invalid QVariant when the control is not a progress bar, as do the two limits
    // below.
    const auto* bar = dynamic_cast<const TProgressBar*>(Control());
    return bar != nullptr ? QVariant(bar->Position()) : QVariant();
  }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override {
    const auto* bar = dynamic_cast<const TProgressBar*>(Control());
    return bar != nullptr ? QVariant(bar->Max()) : QVariant();
  }
  QVariant minimumValue() const override {
    const auto* bar = dynamic_cast<const TProgressBar*>(Control());
    return bar != nullptr ? QVariant(bar->Min()) : QVariant();
  }
  QVariant minimumStepSize() const override { return QVariant(0); }

 private:
  using Where = TTextBoundaries::Piece (TTextBoundaries::*)(int, TTextBoundaries::Unit) const;
  // Does the work of the three offset methods, which differ only in the TTextBoundaries member
  // they pass. A piece from 4 to 9 is cut as mid(4, 5). A negative start means there is no such
  // piece: the string is empty, but start and end are still set.
  QString Piece(Where where, int offset, QAccessible::TextBoundaryType type, int* start,
                int* end) const {
    // Kept in a named variable because TTextBoundaries is built over a view of this string's
    // memory, which must last through the call.
    const QString all = text(QAccessible::Value);
    const TTextBoundaries::Piece piece =
        (TTextBoundaries({QStringView(all).utf16(), std::size_t(all.size())}).*where)(offset,
                                                                                      UnitOf(type));
    *start = piece.start;
    *end = piece.end;
    return piece.start < 0 ? QString() : all.mid(piece.start, piece.end - piece.start);
  }
  static TControl::Role RoleOf(TControlWidget* widget) {
    return widget->Control() != nullptr ? widget->Control()->AccessibleRole()
                                        : TControl::Role::None;
  }
  TControlWidget* widget_;
};

// Holds painted controls only, as TAccessible::Of returns earlier for windowed ones. An entry
// stands from the first request for the interface until TAccessible::Removed.
std::map<const TControl*, QAccessible::Id>& Registered() {
  static std::map<const TControl*, QAccessible::Id> ids;
  return ids;
}

void ClickSoon(TControl* control) {
  const TForm* form = control->ParentForm();
  if (form == nullptr) return;
  // The form's window outlives a queued call that it owns; the control is looked up again
  // so that one gone meanwhile is not clicked.
  QTimer::singleShot(0, form->Widget(), [control] {
    // Looks the address up without following it, as the control may have been destroyed since the
    // click was queued.
    if (Registered().count(control) == 0) return;
    // While a file opens, the press counts once it is done, as a mouse click does.
    const auto click = [control] {
      // Checked once more because AfterBusy can hold the click back for long, and the control may
      // be gone or disabled by the time it runs.
      if (Registered().count(control) != 0 && control->CanFocus()) control->Click();
    };
    if (Application != nullptr && Application->Busy()) {
      Application->AfterBusy(click);
      return;
    }
    // The application runs its held-back inputs through Guarded too, so a failing click is handled
    // alike on both paths.
    Guarded(click);
  });
}

// A null result tells Qt that this factory has nothing for the object, and Qt goes on to its other
// factories. Qt owns the interface returned.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* widget = dynamic_cast<TControlWidget*>(object);
  if (widget == nullptr || widget->Control() == nullptr) return nullptr;
  return new TWindowInterface(widget);
}

}  // namespace

void TAccessible::Install() {
  // The static is initialised once, so further calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

// Returns the same interface for a painted control on each call, so pointers can be compared and
// an event names the object the reader already knows.
QAccessibleInterface* TAccessible::Of(TControl* control) {
  if (control == nullptr || control->AccessibleRole() == TControl::Role::None) return nullptr;
  if (control->IsWindowed()) return InterfaceOf(control);
  auto& ids = Registered();
  const auto found = ids.find(control);
  if (found != ids.end()) return QAccessible::accessibleInterface(found->second);
  auto* made = new TControlInterface(control);
  // Registering hands the object to Qt; only the id is kept here, and TAccessible::Removed uses it
  // to have Qt delete the interface.
  ids[control] = QAccessible::registerAccessibleInterface(made);
  return made;
}

// A control without an entry was never asked about or has its own window, and needs nothing here.
// Erasing the entry also cancels clicks still queued for the control, since ClickSoon looks it up
// before touching it.
void TAccessible::Removed(TControl* control) {
  auto& ids = Registered();
  const auto found = ids.find(control);
  if (found == ids.end()) return;
  // The cast holds because TAccessible::Of registers nothing but TControlInterface objects in this
  // map.
  auto* iface = static_cast<TControlInterface*>(QAccessible::accessibleInterface(found->second));
  if (iface != nullptr) iface->Detach();
  QAccessible::deleteAccessibleInterface(found->second);
  ids.erase(found);
}

// Call this after the change has been made: the events read the control's present visibility, text
// and focus, and only the old text is passed in.
void TAccessible::Changed(TControl* control, Change change, const std::string& before) {
  if (!QAccessible::isActive() || control->AccessibleRole() == TControl::Role::None) return;
  const TForm* form = control->ParentForm();
  // Nothing is sent while the form is hidden, so controls set up before it is shown cause no
  // events.
  if (form == nullptr || !form->Widget()->isVisible()) return;
  QAccessibleInterface* iface = InterfaceOf(control);
  if (iface == nullptr) return;
  switch (change) {
    case Change::Shown: {
      QAccessibleEvent event(
          iface, control->Visible() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
      QAccessible::updateAccessibility(&event);
      // The form's list of children changed with it.
      if (QAccessibleInterface* parent = iface->parent()) {
        QAccessibleEvent reorder(parent, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
      }
      break;
    }
    case Change::State: {
      QAccessible::State changed;
      // A set flag here means "this one changed", not that the control is disabled; the new value
      // is read from the interface's state().
      changed.disabled = true;
      QAccessibleStateChangeEvent event(iface, changed);
      QAccessible::updateAccessibility(&event);
      break;
    }
    case Change::Expanded: {
      QAccessible::State changed;
      // Both flags are marked because StateOf always gives them opposite values, so they change
      // together.
      changed.expanded = true;
      changed.collapsed = true;
      QAccessibleStateChangeEvent event(iface, changed);
      QAccessible::updateAccessibility(&event);
      break;
    }
    case Change::Text: {
      if (!control->AnnouncesText()) break;
      if (control->AccessibleRole() == TControl::Role::Text) {
        // Reported as one replacement at offset 0, the whole old text for the whole new one,
        // without working out which part differs.
        QAccessibleTextUpdateEvent event(iface, 0, QString::fromStdString(before),
                                         QString::fromStdString(control->AccessibleText()));
        QAccessible::updateAccessibility(&event);
      } else {
        // On other controls the caption serves as the name, so a change of name is sent, and
        // `before` is not used.
        QAccessibleEvent event(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
      }
      break;
    }
    case Change::Focus: {
      // Focus inside an inactive window is not announced; the Active case makes up for it when the
      // window becomes active.
      if (!form->Widget()->isActiveWindow() || !control->CanFocus()) break;
      QAccessibleEvent event(iface, QAccessible::Focus);
      QAccessible::updateAccessibility(&event);
      break;
    }
    case Change::Active: {
      // Only the form itself can become active; the call is ignored for its controls.
      if (control != form || !form->Widget()->isActiveWindow()) break;
      QAccessible::State changed;
      changed.active = true;
      QAccessibleStateChangeEvent event(iface, changed);
      QAccessible::updateAccessibility(&event);
      // Qt knows nothing of the controls the window paints: the one with the focus is told
      // after the window, as the window's own focus would be.
      TControl* focused = form->FocusedControl();
      // Goes one level deep only, as the Focus case makes no further call.
      if (focused != nullptr && focused->CanFocus()) Changed(focused, Change::Focus);
      break;
    }
  }
}

#pragma once

#include <string>

class QAccessibleInterface;
class TControl;

// Shows the controls to screen readers through Qt's accessibility (AT-SPI on Linux). Only
// controls with a role take part (TControl::AccessibleRole). Windows with a role are Qt
// widgets and get their interface from the factory installed here; controls painted by
// their parent (buttons, menu entries) are not widgets, so each gets an interface of its
// own, listed as a child of its form. A form lists its controls flat, in its reading order.
//
// Nothing here costs anything while no screen reader listens: interfaces are made when one
// asks, and changes are only sent while Qt's accessibility is active.
class TAccessible {
 public:
  enum class Change {
    Shown,     // the control was shown or hidden
    State,     // enabled or disabled
    Expanded,  // a menu button's menu opened or closed
    Text,      // its caption, so its name or text
    Focus,     // it took the keyboard focus
    Active,    // a form's window became the active window again
  };

  // Makes Qt ask here for the interfaces of control windows. Once, before any window shows.
  static void Install();
  // Tells screen readers about a change to `control`, when one listens; `before` is the
  // text it had, for a change of text.
  static void Changed(TControl* control, Change change, const std::string& before = {});
  // The control is going away: its interface goes with it.
  static void Removed(TControl* control);
  // The interface of a control with a role, made on first use; null for one without.
  static QAccessibleInterface* Of(TControl* control);
};

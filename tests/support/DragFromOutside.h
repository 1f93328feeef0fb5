#pragma once

// Drags from another program (a file manager, say), delivered to a top-level window the way
// the platform delivers them: to its QWindow, which routes them to the widget under the
// pointer that takes drops.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a file manager offers for a dragged file.
constexpr Qt::DropActions kFileManagerOffers = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

struct DragOutcome {
  bool entered = false;
  bool dropped = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

// Drags `data` onto `window` at `at`: it enters there, and is dropped once the window has
// taken it, else it leaves. Whatever the drop set off has run by the return. With `hold`,
// it runs while the drag is over the window, between the enter and the drop.
inline DragOutcome DragOnto(QWidget* window, const QMimeData& data, QPoint at,
                            Qt::DropActions offered = kFileManagerOffers,
                            const std::function<void()>& hold = nullptr) {
  QWindow* target = window->windowHandle();
  DragOutcome outcome;
  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  outcome.entered = enter.isAccepted();
  if (hold) hold();
  if (outcome.entered) {
    QDropEvent drop(QPointF(at), offered, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    outcome.dropped = drop.isAccepted();
    outcome.action = drop.dropAction();
  } else {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  return outcome;
}

// A drag of these URLs, given encoded as a uri-list has them.
inline std::unique_ptr<QMimeData> UrlDrag(const std::vector<std::string>& urls) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> list;
  for (const std::string& u : urls) list.append(QUrl::fromEncoded(QByteArray::fromStdString(u)));
  data->setUrls(list);
  return data;
}

#!/usr/bin/python3
"""Drives an application through the accessibility bus, as a screen reader would.

  atspi.py tree APP                         the application's tree, one object a line
  atspi.py do APP ROLE NAME ACTION          runs ACTION on the first object of that role
                                            and name
  atspi.py text APP ROLE NAME               prints that object's text
  atspi.py wait APP ROLE NAME [SECONDS]     waits (10 s unless given) until it exists
  atspi.py events APP SECONDS               prints the events the application sends for
                                            SECONDS, or until SIGTERM, one a line as it
                                            comes: type, role, name, detail
  atspi.py focused APP                      prints "active ROLE NAME" for each of the
                                            application's windows that is active and
                                            "focused ROLE NAME" for each object that has
                                            the focus
  atspi.py boundaries APP                   asks every text of the application for the
                                            text before, at and after every offset (and
                                            a few outside the text) for every boundary
                                            type; fails on a call not answered or an
                                            answer that is not a piece of the text
  atspi.py extents APP ROLE NAME            prints that text's extents in screen
                                            coordinates: "object X Y W H", "range X Y W
                                            H" for the whole text, then "char OFFSET X Y
                                            W H" for each offset

APP is the application's name on the bus; ROLE is the bus's role name ("push button",
"label", "frame") and NAME the object's name, both matched whole, "*" matching any. Exit
status: 0 done, 1 the application, object or action was not found (or has no text), 2 wrong
use or a bus failure (a call the application did not answer in time among them), 3 a wrong
answer.
The bus is found as every client finds it: the session bus's org.a11y.Bus, or the root
window's AT_SPI_BUS property.
"""
import signal
import sys
import time

try:
    import pyatspi
    from gi.repository import Atspi, GLib
except ImportError as e:
    sys.exit(f"atspi.py: {e}: needs python3-pyatspi (tools/install-deps.sh)")

# An application that hangs must not hang the test: each call on the bus gives up after
# 5 s (libatspi's own default is 25 s).
Atspi.set_timeout(5000, 15000)

# A tree deeper than this is a loop in the application's parent and child links.
DEEPEST = 64


class NotFound(Exception):
    pass


def say(message):
    print(f"atspi.py: {message}", file=sys.stderr)


def fresh(acc):
    # libatspi keeps what it has seen; a test asks again after the application changed.
    try:
        acc.clear_cache()
    except (GLib.GError, AttributeError):
        pass
    return acc


def find_app(name):
    desktop = fresh(pyatspi.Registry.getDesktop(0))
    seen = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        seen.append(app.name)
        if app.name == name:
            return fresh(app)
    raise NotFound(f"no application {name!r} on the bus (there are: {seen})")


def children(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(acc, depth=0):
    yield acc, depth
    if depth >= DEEPEST:
        raise RuntimeError(f"the tree is deeper than {DEEPEST}: a loop at {acc.name!r}")
    for child in children(acc):
        yield from walk(child, depth + 1)


def find(app, role, name):
    for acc, _ in walk(app):
        if role in ("*", acc.getRoleName()) and name in ("*", acc.name):
            return acc
    raise NotFound(f"no {role} named {name!r} in {app.name!r}")


def states(acc):
    names = [pyatspi.stateToString(s) or str(s) for s in acc.getState().getStates()]
    return ",".join(n.replace("STATE_", "").lower() for n in names)


def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def value_of(acc):
    try:
        value = acc.queryValue()
    except NotImplementedError:
        return None
    return value.currentValue, value.minimumValue, value.maximumValue


def actions_of(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(acc):
    parts = [acc.getRoleName(), f'"{acc.name}"', f"[{states(acc)}]"]
    text = text_of(acc)
    if text is not None:
        parts.append(f"text={text!r}")
    value = value_of(acc)
    if value is not None:
        parts.append("value=%g min=%g max=%g" % value)
    actions = actions_of(acc)
    if actions:
        parts.append("actions=" + ",".join(actions))
    return " ".join(parts)


def tree(app):
    for acc, depth in walk(app):
        try:
            line = describe(acc)
        except GLib.GError as e:
            line = f"<unreadable: {e.message}>"
        print("  " * depth + line)
    return 0


def do(app, role, name, action_name):
    acc = find(app, role, name)
    names = actions_of(acc)
    if action_name not in names:
        raise NotFound(f"the {role} {name!r} has no action {action_name!r} (it has {names})")
    if not acc.queryAction().doAction(names.index(action_name)):
        say(f"the {role} {name!r} refused {action_name!r}")
        return 2
    return 0


def text(app, role, name):
    acc = find(app, role, name)
    value = text_of(acc)
    if value is None:
        raise NotFound(f"the {role} {name!r} has no text")
    print(value)
    return 0


def wait(app_name, role, name, seconds):
    end = time.monotonic() + seconds
    while True:
        try:
            find(find_app(app_name), role, name)
            return 0
        except (NotFound, GLib.GError) as e:
            if time.monotonic() >= end:
                raise NotFound(f"after {seconds:g} s: {e}")
        time.sleep(0.2)


class WrongAnswer(Exception):
    pass


BOUNDARIES = [(name, getattr(pyatspi, "TEXT_BOUNDARY_" + name))
              for name in ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END",
                           "LINE_START", "LINE_END")]


def ask_every_boundary(acc, text, units):
    length = len(units) // 2
    for offset in range(-2, length + 2):
        for kind, boundary in BOUNDARIES:
            for where in ("Before", "At", "After"):
                call = f"getText{where}Offset({offset}, {kind}) of {acc.name!r}"
                try:
                    piece, start, end = getattr(text, f"getText{where}Offset")(offset, boundary)
                except GLib.GError as e:
                    raise RuntimeError(f"{call}: {e.message}")
                if (start, end) == (-1, -1) and piece == "":
                    continue
                if not 0 <= start <= end <= length:
                    raise WrongAnswer(f"{call} gave {start}..{end} in a text of {length}")
                cut = units[2 * start:2 * end].decode("utf-16-le", errors="replace")
                if piece != cut:
                    raise WrongAnswer(f"{call} gave {piece!r} for {start}..{end}, "
                                      f"which holds {cut!r}")


def boundaries(app):
    # Offsets are UTF-16 code units, as the application counts them; a piece is checked
    # against the text cut at those units. A text that changes meanwhile (the position,
    # ticking) is asked again.
    found = 0
    for acc, _ in walk(app):
        try:
            text = acc.queryText()
        except NotImplementedError:
            continue
        found += 1
        for attempt in range(5):
            units = text.getText(0, -1).encode("utf-16-le")
            try:
                ask_every_boundary(acc, text, units)
                break
            except WrongAnswer:
                if attempt == 4 or text.getText(0, -1).encode("utf-16-le") == units:
                    raise
    if found == 0:
        raise NotFound(f"no text in {app.name!r}")
    return 0


def extents(app, role, name):
    acc = find(app, role, name)
    try:
        text = acc.queryText()
    except NotImplementedError:
        raise NotFound(f"the {role} {name!r} has no text")
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print("object %d %d %d %d" % (box.x, box.y, box.width, box.height))
    print("range %d %d %d %d" % tuple(text.getRangeExtents(0, -1, pyatspi.DESKTOP_COORDS)))
    for offset in range(text.characterCount):
        print("char %d %d %d %d %d" % (offset, *text.getCharacterExtents(offset,
                                                                        pyatspi.DESKTOP_COORDS)))
    return 0


def focused(app):
    for acc, _ in walk(app):
        state = acc.getState()
        if acc.getRoleName() in ("frame", "dialog", "window") and state.contains(
                pyatspi.STATE_ACTIVE):
            print(f'active {acc.getRoleName()} "{acc.name}"')
        if state.contains(pyatspi.STATE_FOCUSED):
            print(f'focused {acc.getRoleName()} "{acc.name}"')
    return 0


def events(app_name, seconds):
    # What a screen reader hears of: changes of text, state and properties, focus, and
    # windows becoming active or inactive. Each is printed as it comes, for a test that
    # waits for one.
    def on(event):
        try:
            source = event.source
            if source is None or source.getApplication().name != app_name:
                return
            print(f'{event.type} {source.getRoleName()} "{source.name}" {event.detail1}',
                  flush=True)
        except (GLib.GError, RuntimeError, AttributeError):
            pass

    kinds = ["object:text-changed", "object:state-changed", "object:property-change",
             "object:children-changed", "focus:", "window:"]
    pyatspi.Registry.registerEventListener(on, *kinds)
    print("listening", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM,
                         lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    return 0


def main(argv):
    usage = __doc__.split("\n\n")[1]
    if len(argv) < 3:
        say("usage:\n" + usage)
        return 2
    command, app_name, rest = argv[1], argv[2], argv[3:]
    try:
        if command == "tree" and not rest:
            return tree(find_app(app_name))
        if command == "do" and len(rest) == 3:
            return do(find_app(app_name), *rest)
        if command == "text" and len(rest) == 2:
            return text(find_app(app_name), *rest)
        if command == "boundaries" and not rest:
            return boundaries(find_app(app_name))
        if command == "focused" and not rest:
            return focused(find_app(app_name))
        if command == "extents" and len(rest) == 2:
            return extents(find_app(app_name), *rest)
        if command == "events" and len(rest) == 1:
            return events(app_name, float(rest[0]))
        if command == "wait" and len(rest) in (2, 3):
            return wait(app_name, rest[0], rest[1], float(rest[2]) if len(rest) == 3 else 10)
    except NotFound as e:
        say(str(e))
        return 1
    except WrongAnswer as e:
        say(f"wrong answer: {e}")
        return 3
    except (GLib.GError, RuntimeError) as e:
        say(f"bus failure: {getattr(e, 'message', e)}")
        return 2
    say("usage:\n" + usage)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

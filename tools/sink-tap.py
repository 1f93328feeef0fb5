#!/usr/bin/python3
"""Drains the pipe the private sound server's sink writes what it plays into, and copies it
into a recording while one is asked for.

    sink-tap.py FIFO CONTROL

Creates CONTROL.ready once it holds the pipe open: the sink may open it from then on.
While the file CONTROL exists it names the recording: the tap empties it and appends from
then on, and says so by creating CONTROL.on. Once CONTROL is gone, the tap first writes
everything the sink had played until then, then closes the recording and removes
CONTROL.on. Outside a recording what the sink plays is thrown away.

The sink writes from inside the server's own cycle, so nothing is lost however late a
recording client would run. The pipe is opened for reading and writing, so it never ends
when the server goes and comes back, and is made large enough to hold seconds of sound
while this process is held up.
"""

import fcntl
import os
import select
import sys

F_SETPIPE_SZ = 1031
PIPE_BYTES = 1 << 20  # about six seconds of 44.1 kHz stereo 16-bit sound
POLL_SECONDS = 0.05


def wanted(control):
    try:
        with open(control, encoding="utf-8") as f:
            return f.read().strip() or None
    except FileNotFoundError:
        return None


def main():
    fifo, control = sys.argv[1], sys.argv[2]
    flag = control + ".on"
    fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    try:
        fcntl.fcntl(fd, F_SETPIPE_SZ, PIPE_BYTES)
    except OSError:
        pass  # the system's limit on pipe sizes: the default pipe still works
    open(control + ".ready", "w", encoding="utf-8").close()
    path, out = None, None
    while True:
        select.select([fd], [], [], POLL_SECONDS)
        # Everything played so far is written before a change of recording is looked at:
        # a recording asked to end holds all the sound played until then.
        while True:
            try:
                data = os.read(fd, 1 << 16)
            except BlockingIOError:
                break
            if out is not None:
                out.write(data)
        if out is not None:
            out.flush()
        want = wanted(control)
        if want == path:
            continue
        if out is not None:
            out.close()
            out = None
            os.remove(flag)
        path = want
        if path is not None:
            out = open(path, "wb")
            open(flag, "w", encoding="utf-8").close()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A read-only FUSE mirror of one folder whose reads stall or fail on command, as a sleeping
disk or a stalled network share makes them: the end-to-end tests play files through it.

    stallfs.py SOURCE MOUNT CONTROL [--stall-after BYTES]

While the file CONTROL exists (it lives outside the mount), every read of a file waits until
it is gone, checking every 50 ms; when it holds the word "eio", reads fail with EIO instead.
With --stall-after, only reads from byte BYTES of a file on are held or failed; a read
across that byte returns the part before it.
Everything but looking, listing, opening for reading and reading is refused. Runs in the
foreground until unmounted (fusermount3 -u MOUNT) or interrupted.

Requests are served on several threads, so a held read keeps no other request waiting
behind it: looking at and listing files answer at once, as they do on a real disk whose
data reads hang.
"""

import argparse
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations

POLL_SECONDS = 0.05


def say(line):
    print(line, file=sys.stderr, flush=True)


class StallFS(Operations):
    use_ns = True

    def __init__(self, source, control, stall_after):
        self.source = os.path.realpath(source)
        self.control = control
        self.stall_after = stall_after

    def _real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def _control(self):
        """None when reads go through, else "stall" or "eio"."""
        try:
            with open(self.control) as f:
                word = f.read().strip()
        except FileNotFoundError:
            return None
        return "eio" if word == "eio" else "stall"

    # The only operations served; everything else falls to __call__'s refusal.
    SERVED = {"getattr", "readdir", "open", "read", "release", "statfs", "init", "destroy",
              "access", "opendir", "releasedir", "flush"}

    def __call__(self, op, *args):
        if op in self.SERVED:
            return getattr(self, op)(*args)
        # Extended attributes are simply not there (ls asks for them); the rest would change
        # something.
        raise FuseOSError(errno.ENOTSUP if op.endswith("xattr") else errno.EROFS)

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._real(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        attrs = {k: getattr(st, k) for k in
                 ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size",
                  "st_atime_ns", "st_mtime_ns", "st_ctime_ns")}
        for k in ("st_atime", "st_mtime", "st_ctime"):
            attrs[k] = attrs.pop(k + "_ns")
        attrs["st_mode"] &= ~0o222  # read-only
        return attrs

    def access(self, path, amode):
        if amode & os.W_OK:
            raise FuseOSError(errno.EROFS)
        if not os.access(self._real(path), amode):
            raise FuseOSError(errno.EACCES)
        return 0

    def readdir(self, path, fh):
        try:
            return [".", ".."] + os.listdir(self._real(path))
        except OSError as e:
            raise FuseOSError(e.errno)

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR | os.O_APPEND | os.O_TRUNC | os.O_CREAT):
            raise FuseOSError(errno.EROFS)
        try:
            return os.open(self._real(path), os.O_RDONLY)
        except OSError as e:
            raise FuseOSError(e.errno)

    def read(self, path, size, offset, fh):
        if self.stall_after is not None and offset < self.stall_after < offset + size:
            # The part before the mark comes at once; the reader's next read starts there.
            size = self.stall_after - offset
        elif self.stall_after is None or offset >= self.stall_after:
            held = False
            while True:
                state = self._control()
                if state is None:
                    break
                if state == "eio":
                    say(f"failed {path} at byte {offset}")
                    raise FuseOSError(errno.EIO)
                if not held:
                    # The tests read this to know a reader really waits here.
                    say(f"held {path} at byte {offset}")
                    held = True
                time.sleep(POLL_SECONDS)
            if held:
                say(f"released {path} at byte {offset}")
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source")
    parser.add_argument("mount")
    parser.add_argument("control")
    parser.add_argument("--stall-after", type=int, default=None, metavar="BYTES")
    args = parser.parse_args()
    # direct_io: every read of the player reaches read() above, none is answered from the
    # kernel's page cache or its read-ahead, so a stall begins when it is asked for.
    FUSE(StallFS(args.source, args.control, args.stall_after), args.mount,
         foreground=True, nothreads=False, ro=True, direct_io=True,
         fsname="stallfs", subtype="stallfs")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""A display number for a fake X server of the tests: taken as an X server takes one."""
import os
import socket
import sys


def claim():
    """The first display number whose lock file and sockets are free, held as an X server holds it."""
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    for number in range(150, 1000):
        lock = f"/tmp/.X{number}-lock"
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, b"%10d\n" % os.getpid())
        os.close(fd)
        path = f"/tmp/.X11-unix/X{number}"
        listeners = []
        try:
            for name in ("\0" + path, path):
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.bind(name)
                s.listen(16)
                listeners.append(s)
        except OSError:
            for s in listeners:
                s.close()
            os.unlink(lock)
            continue
        return number, lock, path, listeners
    sys.exit("no free display number")

# The sync editor's side of the director's end-to-end tests: a listener on a loopback
# port, the director started against it, its connections accepted, and exact reads.
#
#   ScriptedEditor(arguments, log)  runs the director's `arguments` plus "--editor
#       127.0.0.1:PORT", its output to the open file `log` (killed when the test ends,
#       whatever happens), and accepts its first connection.
#   .show                the director's process
#   .socket              the connection accepted last
#   .accept(timeout)     waits for the director to connect again
#   .read(n)             exactly n bytes from the connection
import atexit
import socket
import subprocess


class ScriptedEditor:
    def __init__(self, arguments, log):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        address = "127.0.0.1:%d" % self.listener.getsockname()[1]
        self.show = subprocess.Popen(arguments + ["--editor", address], stdout=log, stderr=subprocess.STDOUT)
        atexit.register(self.show.kill)
        self.accept(600)  # the show's start-up comes first

    def accept(self, timeout):
        self.listener.settimeout(timeout)
        self.socket, _ = self.listener.accept()
        self.socket.settimeout(60)

    def read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.socket.recv(n - len(data))
            assert chunk, "the director closed the connection"
            data += chunk
        return data

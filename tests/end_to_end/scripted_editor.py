# The sync editor's side of the director's end-to-end tests: a listener on a loopback
# port, the director started against it, its connections accepted, and exact reads; and
# editors that behave as the two public ones do towards a show.
#
#   ScriptedEditor(arguments, log)  runs the director's `arguments` plus "--editor
#       127.0.0.1:PORT", its output to the open file `log` (killed when the test ends,
#       whatever happens), and accepts its first connection.
#   .show                the director's process
#   .socket              the connection accepted last
#   .accept(timeout)     waits for the director to connect again
#   .read(n)             exactly n bytes from the connection
#
#   Document.load(path, number)  an editor document: rows, tracks (name: {row: (value,
#       interpolation)}) in order, bookmarks; `number` is the editor's number reader.
#   .save(path)          written back as the editor writes it.
#   plain_number(text)   the C editor's number reader: sign, digits and point, stopping at
#       anything else (an exponent too: "2e+01" reads as 2).
#
#   LikeEditor(scripted, document, kind)  "qt" or "c", over a ScriptedEditor's connection:
#   .connect()           greets and answers every GET_TRACK as that editor does: the Qt
#       editor with PAUSE 1, SET_ROW and every key of the track, in one segment; the C
#       editor with the keys alone. .names are the tracks in GET_TRACK order.
#   .pump(seconds)       reads what the director sends as that editor reads it: the Qt
#       editor takes only SET_ROW, any other byte is a stray command (recorded in .stray);
#       the C editor also takes SET_KEY, DELETE_KEY, and PAUSE as its code byte alone,
#       which toggles .paused.
#   .set_key(name, row, value, type), .delete_key(name, row)  an edit, sent at once.
#   .remote_export()     SAVE_TRACKS (the Qt editor's Remote Export and Save As, the C
#       editor's remote export; neither editor's plain save sends it).
import atexit
import re
import socket
import struct
import subprocess
import time
import xml.etree.ElementTree as ET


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


def plain_number(text):
    return float(re.match(r"[+-]?[0-9]*\.?[0-9]*", text).group(0) or "0")


class Document:
    def __init__(self, rows, tracks, bookmarks):
        self.rows, self.tracks, self.bookmarks = rows, tracks, bookmarks

    @staticmethod
    def load(path, number=float):
        root = ET.parse(path).getroot()
        tracks = {}
        for track in root.find("tracks").findall("track"):
            tracks[track.get("name")] = {int(k.get("row")): (number(k.get("value")), int(k.get("interpolation")))
                                         for k in track.findall("key")}
        marks = root.find("bookmarks")
        bookmarks = [int(b.get("row")) for b in marks.findall("bookmark")] if marks is not None else []
        return Document(int(root.get("rows")), tracks, bookmarks)

    def save(self, path):
        lines = ['<sync rows="%d">' % self.rows, "<tracks>"]
        for name, keys in self.tracks.items():
            lines.append('<track name="%s">' % name)
            lines += ['<key row="%d" value="%r" interpolation="%d"/>' % (row, value, kind)
                      for row, (value, kind) in sorted(keys.items())]
            lines.append("</track>")
        lines += ["</tracks>", "<bookmarks>"] + ['<bookmark row="%d"/>' % r for r in self.bookmarks]
        lines += ["</bookmarks>", "</sync>"]
        open(path, "w").write("\n".join(lines) + "\n")


def set_key_bytes(index, row, value, kind):
    return b"\x00" + struct.pack(">IIfB", index, row, value, kind)


class LikeEditor:
    def __init__(self, scripted, document, kind):
        self.scripted, self.document, self.kind = scripted, document, kind
        self.names, self.rows, self.stray, self.paused = [], [], [], False

    def connect(self, tracks):
        read, editor = self.scripted.read, self.scripted.socket
        assert read(19) == b"hello, synctracker!"
        editor.sendall(b"hello, demo!")
        for _ in range(tracks):
            head = read(5)
            assert head[0] == 2, "not a GET_TRACK: %r" % head
            name = read(struct.unpack(">I", head[1:])[0]).decode()
            self.names.append(name)
            self.document.tracks.setdefault(name, {})
            index = len(self.names) - 1
            answer = b"\x04\x01" + b"\x03" + struct.pack(">I", 0) if self.kind == "qt" else b""
            for row, (value, kind) in sorted(self.document.tracks[name].items()):
                answer += set_key_bytes(index, row, value, kind)
            if answer:
                editor.sendall(answer)

    def pump(self, seconds):
        editor = self.scripted.socket
        editor.settimeout(0.05)
        data = b""
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                chunk = editor.recv(4096)
                if not chunk:
                    break
                data += chunk
            except socket.timeout:
                pass
        editor.settimeout(60)
        lengths = {3: 5} if self.kind == "qt" else {3: 5, 0: 14, 1: 9, 4: 1}
        at = 0
        while at < len(data):
            code = data[at]
            if code not in lengths:
                self.stray.append(code)
                at += 1
                continue
            command = data[at:at + lengths[code]]
            at += lengths[code]
            if code == 3:
                self.rows.append(struct.unpack(">I", command[1:])[0])
            elif code == 4:
                self.paused = not self.paused
            elif code == 0:
                index, row, value, kind = struct.unpack(">IIfB", command[1:])
                self.document.tracks[self.names[index]][row] = (value, kind)
            elif code == 1:
                index, row = struct.unpack(">II", command[1:])
                self.document.tracks[self.names[index]].pop(row, None)

    def set_key(self, name, row, value, kind):
        self.document.tracks[name][row] = (value, kind)
        self.scripted.socket.sendall(set_key_bytes(self.names.index(name), row, value, kind))

    def delete_key(self, name, row):
        self.document.tracks[name].pop(row, None)
        self.scripted.socket.sendall(b"\x01" + struct.pack(">II", self.names.index(name), row))

    def remote_export(self):
        self.scripted.socket.sendall(b"\x05")

// Linked with --post-js, in ludo.js's own scope. The program's standard output and error
// reach the page a whole write at a time, decoded at once and cut into lines, where the
// terminal code would take them a byte per call. What follows a write's last line break
// waits for the next write, or for the stream's flush.
(function () {
  const ops = [TTY.default_tty_ops, TTY.default_tty1_ops];
  const print = [out, err];
  const decoders = [new TextDecoder(), new TextDecoder()];
  const rest = ["", ""];
  const which = (tty) => (tty.ops === ops[1] ? 1 : 0);
  const writeTty = TTY.stream_ops.write;
  TTY.stream_ops.write = function (stream, buffer, offset, length, pos) {
    const tty = stream.tty;
    if (!tty || (tty.ops !== ops[0] && tty.ops !== ops[1])) return writeTty(stream, buffer, offset, length, pos);
    const k = which(tty);
    // The terminal code leaves out NUL bytes; a line holds none.
    const text = rest[k] + decoders[k].decode(buffer.subarray(offset, offset + length), { stream: true });
    const lines = text.split("\n");
    rest[k] = lines.pop();
    for (const line of lines) print[k](line.indexOf("\0") < 0 ? line : line.replace(/\0/g, ""));
    if (length) stream.node.timestamp = Date.now();
    return length;
  };
  for (let k = 0; k < 2; ++k) {
    const flush = ops[k].flush;
    ops[k].flush = function (tty) {
      flush(tty);
      if (rest[k] !== "") {
        print[k](rest[k]);
        rest[k] = "";
      }
    };
  }
})();

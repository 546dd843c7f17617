#!/usr/bin/env bash
# What the windowed game asks the OpenGL driver to hold, frame by frame, read under gdb from the
# running program: every picture level and target it sends (glTexImage2D, glTexSubImage2D,
# glRenderbufferStorage[Multisample]) with its arguments, each line led by the number of
# presents before it. The sizes in bench/floor_gl.cpp's -g tables come from here; run it again
# when the game's pictures change. Needs a build with symbols of the gl:: entry points (any
# unstripped one, Release included).
#   bench/gl_uploads.sh [build-dir] [ludo arguments...]   (default build-rel, and
#   --scene LudoGame --frames 1)
set -euo pipefail
cd "$(dirname "$0")/.."
b=${1:-build-rel}
shift || true
[ $# -gt 0 ] || set -- --scene LudoGame --frames 1
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/uploads.py" <<'PY'
import gdb
presents = 0
class Call(gdb.Breakpoint):
    def __init__(self, name):
        # The entry point the game loaded, not the symbol: its address is known only now.
        super().__init__("*%d" % int(gdb.parse_and_eval("(long)'ludo::gl::%s'" % name)),
                         internal=True)
        self.name = name
    def stop(self):
        # The System V ABI's first six integer arguments: enums (in hexadecimal, as the
        # headers write them), levels and sizes.
        args = [int(gdb.parse_and_eval("$" + r)) & 0xffffffff
                for r in ("rdi", "rsi", "rdx", "rcx", "r8", "r9")]
        print("%d %s %s" % (presents, self.name,
                            " ".join(hex(a) if a >= 0x1000 else str(a) for a in args)))
        return False
class Present(gdb.Breakpoint):
    def stop(self):
        global presents
        presents += 1
        return False
def arm():
    for n in ("TexImage2D", "TexSubImage2D", "RenderbufferStorage",
              "RenderbufferStorageMultisample"):
        Call(n)
    Present("SDL_GL_SwapWindow", internal=True)
PY
gdb -q -batch -ex "set pagination off" -ex "source $tmp/uploads.py" -ex "break ludo::gl::load" \
  -ex run -ex finish -ex "python arm()" -ex continue --args "$b/src/app/ludo" "$@" 2>/dev/null |
  grep -E '^[0-9]+ (TexImage2D|TexSubImage2D|RenderbufferStorage)'

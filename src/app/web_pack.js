// Linked with --pre-js, in ludo.js's own scope. The program's files come in two packs
// (web/pack.py makes them): fonts.pack, the fonts the renderer reads as it starts, and
// pictures.pack, the pictures baked with the build, which only the first scene reads. Both are
// gzip, sent without a Content-Encoding and inflated here, so that the page's thread is not
// handed 8 MB a piece at a time while the WebAssembly waits for it to be compiled. The page
// starts the downloads at once and inflates them off its thread (Module.packs, promises of the
// inflated bytes by name); without that, they are fetched and inflated here. main() starts
// once the fonts are in place and opens the window while the pictures come
// (Module.ludoPicturesIn).
(function () {
  function inflated(name) {
    const given = Module["packs"] && Module["packs"][name];
    if (given) return given;
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ": " + response.status + " " + response.statusText);
      return new Response(response.body.pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
    });
  }
  // The files of a pack at their paths.
  function unpack(name, buffer) {
    const bytes = new Uint8Array(buffer);
    const headerSize = new DataView(buffer).getUint32(0, true);
    const files = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headerSize)));
    let at = 4 + headerSize;
    for (const f of files) {
      const slash = f.path.lastIndexOf("/");
      const folder = f.path.substring(0, slash) || "/";
      FS.mkdirTree(folder);
      // The file's node keeps this view of the inflated bytes rather than a copy.
      FS.createDataFile(folder, f.path.substring(slash + 1), bytes.subarray(at, at + f.size), true, true, true);
      at += f.size;
    }
    if (at !== bytes.length) throw new Error(name + ": " + (bytes.length - at) + " bytes past its files");
  }
  function failed(e) {
    abort(String(e && e.message ? e.message : e));
  }

  const fonts = inflated("fonts.pack"), pictures = inflated("pictures.pack");
  // The program asks whether the pictures are in, and is called back if they are not yet.
  let picturesIn = false, waiting = false;
  // Files are made only from here on: the file system keeps a file's bytes where they are
  // unless they are the WebAssembly's memory, which is there only once it is instantiated.
  Module["preRun"] = [].concat(Module["preRun"] || [], function () {
    addRunDependency("fonts.pack");
    fonts.then(function (buffer) {
      unpack("fonts.pack", buffer);
      removeRunDependency("fonts.pack");
    }).catch(failed);
    pictures.then(function (buffer) {
      unpack("pictures.pack", buffer);
      picturesIn = true;
      if (waiting) {
        waiting = false;
        Module["_ludo_pictures_in"]();
      }
    }).catch(failed);
  });
  Module["ludoPicturesIn"] = function () {
    if (picturesIn) return 1;
    waiting = true;
    return 0;
  };
})();

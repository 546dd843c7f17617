// Linked with --pre-js, in ludo.js's own scope. The program's files (the fonts, the pictures
// baked with the build) come in ludo.pack (web/pack.py makes it): gzip, sent without a
// Content-Encoding and inflated here, so that the page's thread is handed 1 MB, not 8 MB a
// piece at a time while the WebAssembly waits for it to be compiled. The page starts the
// download at once and inflates it off its thread (Module.pack, a promise of the inflated
// bytes); without that, it is fetched and inflated here. main() starts once the files are in
// place.
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  addRunDependency("ludo.pack");
  const inflated = Module["pack"] ||
    fetch("ludo.pack").then(function (response) {
      if (!response.ok) throw new Error("ludo.pack: " + response.status + " " + response.statusText);
      return new Response(response.body.pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
    });
  inflated.then(function (buffer) {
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
    if (at !== bytes.length) throw new Error("ludo.pack: " + (bytes.length - at) + " bytes past its files");
    removeRunDependency("ludo.pack");
  }).catch(function (e) {
    abort(String(e && e.message ? e.message : e));
  });
});

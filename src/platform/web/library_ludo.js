// The JavaScript side of the browser backend, linked with --js-library. What touches the page's
// own elements (the text box of the screen keyboard, the safe-area probe) is the page's: it
// hands it over as Module.keyboard and Module.safeInsets.
mergeInto(LibraryManager.library, {
  // SDL's Web Audio backend calls autoResumeAudioContext and dynCall from its own JavaScript,
  // which does not pull them into the build: this function, always linked, does.
  ludoNotifyEnd__deps: ['$autoResumeAudioContext', '$dynCall'],
  // After the loop's frames: how many have run, when the first one ended and when the page
  // next ran its animation frames, the first one's picture having been handed to the screen
  // by then (the page's clock, milliseconds since navigation), for the page's tests and
  // measurements. The clock is read there: the callback's own time is when the browser meant
  // that frame to begin, which a long first frame has already passed.
  ludoFramesDone: function(count) {
    if (!Module['firstFrameTime']) {
      Module['firstFrameTime'] = performance.now();
      requestAnimationFrame(() => { Module['firstPresentTime'] = performance.now(); });
    }
    Module['frames'] = count;
  },
  // Tells the page that the program has ended, with its exit status.
  ludoNotifyEnd: function(status) {
    if (Module['onGameEnd']) Module['onGameEnd'](status);
  },

  // What the WebGL driver calls itself (the browser hides it from GL_RENDERER), into the buffer.
  ludoGlDriver: function(out, size) {
    let name = '';
    try {
      const info = GLctx.getExtension('WEBGL_debug_renderer_info');
      name = info ? GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL) : '';
    } catch (e) {}
    stringToUTF8(String(name || ''), out, size);
  },

  // The page's safe-area insets in CSS pixels, top, right, bottom, left, into four floats.
  ludoSafeInsets: function(out) {
    const v = Module['safeInsets'] || [0, 0, 0, 0];
    for (let i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = +v[i] || 0;
  },

  // A web link in a new tab; 0 when the browser opened none (its pop-up blocker). The new page
  // gets no hold on this one.
  ludoOpenLink: function(url) {
    let tab = null;
    try {
      tab = window.open(UTF8ToString(url), '_blank');
    } catch (e) {
      tab = null;
    }
    if (!tab) return 0;
    try {
      tab.opener = null;
    } catch (e) {}
    return 1;
  },

  // The share sheet where the browser has one (phones), else the clipboard; the outcome goes to
  // ludo_share_done: 1 the sheet was shown (sent or cancelled there), 2 copied, 0 neither.
  ludoShare: function(title, text) {
    const subject = UTF8ToString(title), body = UTF8ToString(text);
    const done = (outcome) => Module['_ludo_share_done'](outcome);
    // The old way, for pages that are not a secure context (a phone on the local network).
    const copyBySelection = () => {
      try {
        const area = document.createElement('textarea');
        area.value = subject + '\n' + body;
        area.setAttribute('readonly', '');
        area.style.position = 'fixed';
        area.style.opacity = '0';
        document.body.appendChild(area);
        area.select();
        const copied = document.execCommand('copy');
        area.remove();
        return copied;
      } catch (e) {
        return false;
      }
    };
    const copy = () => {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(subject + '\n' + body).then(
          () => done(2), () => done(copyBySelection() ? 2 : 0));
      } else {
        done(copyBySelection() ? 2 : 0);
      }
    };
    if (navigator.share) {
      navigator.share({ title: subject, text: body }).then(
        () => done(1),
        // Closed by the person: shared nowhere, by choice. Refused by the browser: the clipboard.
        (e) => (e && e.name === 'AbortError') ? done(1) : copy());
    } else {
      copy();
    }
  },

  // Offers the bytes as a download under that file name; 0 when the browser would not.
  ludoDownload: function(name, data, size) {
    try {
      const blob = new Blob([HEAPU8.slice(data, data + size)], { type: 'image/png' });
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = UTF8ToString(name);
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // The screen keyboard's text box: focused with this text, its text set, let go.
  ludoKeyboardShow: function(text) {
    if (Module['keyboard']) Module['keyboard'].show(UTF8ToString(text));
  },
  ludoKeyboardSet: function(text) {
    if (Module['keyboard']) Module['keyboard'].set(UTF8ToString(text));
  },
  ludoKeyboardHide: function() {
    if (Module['keyboard']) Module['keyboard'].hide();
  },
});

// The JavaScript side of the browser backend, linked with --js-library.
mergeInto(LibraryManager.library, {
  // SDL's Web Audio backend calls autoResumeAudioContext and dynCall from its own JavaScript,
  // which does not pull them into the build: this function, always linked, does.
  ludoNotifyEnd__deps: ['$autoResumeAudioContext', '$dynCall'],
  // After the loop's frames: how many have run, and when the first one ended (the page's
  // clock, milliseconds since navigation), for the page's tests and measurements.
  ludoFramesDone: function(count) {
    if (!Module['firstFrameTime']) Module['firstFrameTime'] = performance.now();
    Module['frames'] = count;
  },
  // Tells the page that the program has ended, with its exit status.
  ludoNotifyEnd: function(status) {
    if (Module['onGameEnd']) Module['onGameEnd'](status);
  },
});

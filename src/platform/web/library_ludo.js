// The JavaScript side of the browser backend, linked with --js-library.
mergeInto(LibraryManager.library, {
  // SDL's Web Audio backend calls autoResumeAudioContext and dynCall from its own JavaScript,
  // which does not pull them into the build: this function, always linked, does.
  ludoNotifyEnd__deps: ['$autoResumeAudioContext', '$dynCall'],
  // Tells the page that the program has ended, with its exit status.
  ludoNotifyEnd: function(status) {
    if (Module['onGameEnd']) Module['onGameEnd'](status);
  },
});
